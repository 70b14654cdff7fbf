#include "mapcontrol/engine/implodetrees.h"

#include <algorithm>
#include <numeric>
#include <vector>

namespace mapengine {

uint32_t reverseBits(uint32_t v, int bits) {
  uint32_t r = 0;
  for (int i = 0; i < bits; ++i) {
    r = (r << 1) | (v & 1);
    v >>= 1;
  }
  return r;
}

bool implodeAssignCodes(std::span<const uint8_t> lengths, std::span<uint16_t> reversed) {
  const size_t n = lengths.size();
  if (reversed.size() < n) return false;
  std::array<uint16_t, 256> order{};
  if (n > order.size()) return false;
  for (size_t i = 0; i < n; ++i) {
    if (lengths[i] < 1 || lengths[i] > kImplodeMaxCodeBits) return false;
    order[i] = uint16_t(i);
  }
  std::stable_sort(order.begin(), order.begin() + n,
                   [&](uint16_t a, uint16_t b) { return lengths[a] < lengths[b]; });
  // Counting from the longest code: a length change first adds the increment of the longer
  // length. With lengths that overfill the code space, or leave a code unaligned (which happens
  // only when the space is not filled in the right order), codes would overlap: refuse them.
  uint32_t code = 0;
  uint32_t increment = 0;
  int last = 0;
  for (size_t k = n; k-- > 0;) {
    const int len = lengths[order[k]];
    code += increment;
    if (len != last) {
      last = len;
      increment = 1u << (16 - len);
    }
    if (code + increment > 0x10000u || (code & (increment - 1)) != 0) return false;
    reversed[order[k]] = uint16_t(reverseBits(code >> (16 - len), len));
  }
  return true;
}

}  // namespace mapengine
