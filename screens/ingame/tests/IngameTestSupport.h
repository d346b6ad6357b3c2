#pragma once
// The in-game screens' tests: whether CharData::GetLocalChar answers a soldier.

namespace ingame_test {

[[nodiscard]] bool& LocalSoldierExists();

}  // namespace ingame_test
