#pragma once
// Encoder of imploded zip members (method 6), used by the map-data builder. All four variants:
// 4 KB or 8 KB dictionary, with or without the literal tree.
#include <cstdint>
#include <span>
#include <vector>

namespace mapengine {

std::vector<uint8_t> implodeEncode(std::span<const uint8_t> data, bool dict8k, bool literalTree);

}  // namespace mapengine
