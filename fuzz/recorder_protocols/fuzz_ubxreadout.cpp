// The UBX message decoders and read-out on arbitrary frames, timers and watchdog signals.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "nullhost.h"
#include "recorder/ubxprotocol.h"
#include "recorder/ubxreadout.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  NullHost host;
  recorder::UbxSettings settings;
  settings.serialKind = data[0] & 3;
  settings.eraseOnly = (data[0] & 4) != 0;
  settings.currentBaud = (data[0] & 8) ? 38400 : 4800;
  // The viewer's requests of 50 records and the companion's of 200.
  settings.batch = (data[0] & 16) ? 200 : recorder::kUbxBatch;
  recorder::UbxReadout readout(host, settings);
  readout.start();
  size_t at = 1;
  while (at + 3 <= size) {
    const uint8_t control = data[at++];
    const uint8_t cls = data[at++];
    size_t n = data[at++];
    if (n > size - at) n = size - at;
    std::vector<uint8_t> payload(data + at, data + at + n);
    at += n;
    switch (control & 7) {
      case 0: readout.onFrame(payload); break;
      case 1: readout.onFrame(recorder::ubx::frame(cls, control >> 3, payload)); break;
      case 2: readout.onFrame(recorder::ubx::frame(0x21, 0x05, payload)); break;
      case 3: readout.onFrame(recorder::ubx::frame(0x05, control >> 7, payload)); break;
      case 4: readout.onTimer(recorder::kTimerRequest); break;
      case 5: readout.onTimer((control & 8) ? recorder::kTimerErase : recorder::kTimerUbxStep); break;
      case 6: readout.onWatchdog(); break;
      default: readout.afterDecode(control & 8); break;
    }
    if (readout.log().size() > readout.totalBytes()) __builtin_trap();
  }
  return 0;
}
