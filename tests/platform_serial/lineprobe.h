#pragma once
// The line settings of a terminal as the kernel holds them, read by the tests on their own (from
// a pseudo-terminal's master, which reports the settings of its slave).
#include <cstdint>
#include <vector>

namespace serialtest {

struct LineProbe {
  bool ok = false;
  unsigned iflag = 0, oflag = 0, cflag = 0, lflag = 0;
  unsigned ispeed = 0, ospeed = 0;
  bool freeRate = false;  // the speed is given as a number (BOTHER), not a B-constant
  int baud = 0;           // the output speed in baud
  bool raw = false;       // no line editing, echo, signals, translations, software flow control
  bool eightN1 = false;   // 8 data bits, no parity, one stop bit, receiver on
  bool rtsCts = false;
  std::vector<uint8_t> cc;
  bool sameAs(const LineProbe& o) const {
    return iflag == o.iflag && oflag == o.oflag && cflag == o.cflag && lflag == o.lflag && ispeed == o.ispeed &&
           ospeed == o.ospeed && cc == o.cc;
  }
};

LineProbe probeLine(int fd);

}  // namespace serialtest
