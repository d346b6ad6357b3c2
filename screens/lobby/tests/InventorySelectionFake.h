#pragma once
// The inventory screen's selection as the lobby boxes' tests set it (-1 none).
namespace lobby_test {

void SetSelectedItemPosition(int nPosition);

}  // namespace lobby_test
