// The implode decoder on arbitrary streams: byte 0 picks the variant, bytes 1-2 the declared size,
// byte 3 the input block size; the rest is the stream.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "mapcontrol/engine/implode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  const bool dict8k = data[0] & 1;
  const bool literalTree = data[0] & 2;
  const uint32_t declared = uint32_t(data[1] | data[2] << 8) * 4;
  const size_t block = size_t(data[3]) * 16 + 1;
  data += 4;
  size -= 4;
  static mapengine::ImplodeDecoder dec;
  dec.init(dict8k, literalTree, declared);
  std::vector<uint8_t> out(997);
  size_t pos = 0, end = 0, total = 0;
  for (int guard = 0; guard < 1000000; ++guard) {
    if (pos == end) end = std::min(size, end + block);
    size_t used = 0, made = 0;
    const auto st = dec.decode(data + pos, end - pos, used, out.data(), out.size(), made, end == size);
    if (used > end - pos || made > out.size()) __builtin_trap();
    pos += used;
    total += made;
    if (total > declared) __builtin_trap();
    if (st == mapengine::ImplodeDecoder::Status::Finished) {
      if (total != declared) __builtin_trap();
      break;
    }
    if (st == mapengine::ImplodeDecoder::Status::Corrupt) break;
  }
  return 0;
}
