// The SiRF message decoders and read-out on arbitrary frames: a control byte picks a frame size
// or a timer, the rest is frame content (valid frames are built around fuzzed payloads too).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "nullhost.h"
#include "recorder/sirfprotocol.h"
#include "recorder/sirfreadout.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  NullHost host;
  recorder::SirfReadout readout(host);
  readout.requestLogInfo();
  size_t at = 0;
  while (at + 2 <= size) {
    const uint8_t control = data[at++];
    size_t n = data[at++];
    if (control & 0x80) n = n * 4 + 5;  // room for blocks
    if (n > size - at) n = size - at;
    std::vector<uint8_t> payload(data + at, data + at + n);
    at += n;
    switch (control & 7) {
      case 0: readout.onFrame(payload); break;  // raw bytes as a frame
      case 1: readout.onFrame(recorder::sirf::frame(payload)); break;
      case 2:
        readout.onTimer(recorder::kTimerRequest);
        break;
      case 3: readout.onTimer(recorder::kTimerErase); break;
      case 4: readout.startErase(); break;
      case 5: readout.onTimer(recorder::kTimerNoLogInfo); break;
      default: {
        // Decoders straight on the payload.
        (void)recorder::sirf::decodeLogInfo(payload);
        (void)recorder::sirf::decodeLogBlock(payload);
        (void)recorder::sirf::decodeEraseAck(payload);
        (void)recorder::sirf::decodeParameters(payload);
        (void)recorder::sirf::checkFrame(payload);
        break;
      }
    }
    if (readout.log().size() > readout.totalBytes()) __builtin_trap();
  }
  return 0;
}
