#pragma once
// What the tests of the start-up services give for the application's guild-mark texture manager.
class CTextureManager;

namespace system_test {
// What GetClanMarkTextureManager returns (may be null).
void SetClanMarkTextureManager(CTextureManager* pManager);
}  // namespace system_test
