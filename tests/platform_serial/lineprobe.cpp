#include "lineprobe.h"

#include <asm/ioctls.h>
#include <asm/termbits.h>

#include <cstring>

extern "C" int ioctl(int fd, unsigned long request, ...) noexcept;

namespace serialtest {

LineProbe probeLine(int fd) {
  termios2 t;
  std::memset(&t, 0, sizeof t);
  LineProbe p;
  if (ioctl(fd, TCGETS2, &t) != 0) return p;
  p.ok = true;
  p.iflag = t.c_iflag;
  p.oflag = t.c_oflag;
  p.cflag = t.c_cflag;
  p.lflag = t.c_lflag;
  p.ispeed = t.c_ispeed;
  p.ospeed = t.c_ospeed;
  p.cc.assign(t.c_cc, t.c_cc + NCCS);
  p.freeRate = (t.c_cflag & CBAUD) == BOTHER;
  p.baud = static_cast<int>(t.c_ospeed);
  p.raw = !(t.c_lflag & (ICANON | ECHO | ECHONL | ISIG | IEXTEN)) && !(t.c_oflag & OPOST) &&
          !(t.c_iflag & (ICRNL | INLCR | IGNCR | ISTRIP | IXON | IXOFF | BRKINT | PARMRK));
  p.eightN1 = (t.c_cflag & CSIZE) == CS8 && !(t.c_cflag & (PARENB | CSTOPB)) && (t.c_cflag & CREAD);
  p.rtsCts = (t.c_cflag & CRTSCTS) != 0;
  return p;
}

}  // namespace serialtest
