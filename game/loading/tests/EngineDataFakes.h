#pragma once
// Records the calls the engine-data load makes of the modules it starts, in order.
#include <string>
#include <vector>

namespace engine_data_fake {

std::vector<std::string>& Calls();

}  // namespace engine_data_fake
