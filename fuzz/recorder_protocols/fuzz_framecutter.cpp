// The frame cutter on arbitrary bytes fed in arbitrary pieces: every frame it hands out must pass
// its protocol's own checks, and it never holds more than one frame's worth of bytes, also when
// some rejected UBX candidates are taken whole.
#include <cstddef>
#include <cstdint>

#include "recorder/framecutter.h"
#include "recorder/sirfprotocol.h"
#include "recorder/ubxprotocol.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  recorder::FrameCutter cutter;
  cutter.setAccepted((data[0] & 1) == 0 || (data[0] & 2), (data[0] & 1) != 0 || (data[0] & 2));
  const size_t piece = 1 + (data[0] >> 2);
  for (size_t at = 1; at < size; at += piece) {
    const size_t n = at + piece <= size ? piece : size - at;
    cutter.feed({data + at, n});
    while (auto f = cutter.next()) {
      // A UBX candidate whose checksum is wrong may be taken whole after all, as the read-out
      // takes an awaited log record: the bytes it held must be exactly that candidate's.
      if (f->kind == recorder::CutFrame::Kind::Checksum && f->protocol == recorder::FrameProtocol::Ubx &&
          (data[at] & 0x40)) {
        if (f->bytes.size() < 8 || f->bytes[0] != recorder::ubx::kSync1 || f->bytes[1] != recorder::ubx::kSync2)
          __builtin_trap();
        cutter.takeRejected();
        continue;
      }
      if (f->kind != recorder::CutFrame::Kind::Frame) continue;
      const bool ok = f->protocol == recorder::FrameProtocol::Sirf
                          ? recorder::sirf::checkFrame(f->bytes) == recorder::sirf::FrameCheck::Ok
                          : recorder::ubx::checkFrame(f->bytes) == recorder::ubx::FrameCheck::Ok;
      if (!ok) __builtin_trap();
    }
    if ((data[at] & 0x3F) == 0) cutter.abandonPending();
  }
  while (cutter.hasPending()) {
    cutter.abandonPending();
    while (cutter.next()) {
    }
  }
  return 0;
}
