#include "serialportline.h"

#include <asm/ioctls.h>
#include <asm/termbits.h>
#include <cerrno>
#include <cstring>

// <sys/ioctl.h> drags in the C library's terminal types, which clash with the kernel's.
extern "C" int ioctl(int fd, unsigned long request, ...) noexcept;

namespace platform::serialline {
namespace {

struct FixedRate {
  int baud;
  unsigned code;
};

// The speeds that have a B-constant; other tools (stty, the C library) read these back by name.
constexpr FixedRate kFixedRates[] = {
    {50, B50},         {75, B75},         {110, B110},       {134, B134},       {150, B150},
    {200, B200},       {300, B300},       {600, B600},       {1200, B1200},     {1800, B1800},
    {2400, B2400},     {4800, B4800},     {9600, B9600},     {19200, B19200},   {38400, B38400},
    {57600, B57600},   {115200, B115200}, {230400, B230400}, {460800, B460800}, {500000, B500000},
    {576000, B576000}, {921600, B921600}, {1000000, B1000000}, {1152000, B1152000},
    {1500000, B1500000}, {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000},
    {3500000, B3500000}, {4000000, B4000000},
};

int get(int fd, termios2& t) {
  std::memset(&t, 0, sizeof t);
  return ioctl(fd, TCGETS2, &t) == 0 ? 0 : errno;
}

int fixedRateCode(int baud) {
  for (const FixedRate& r : kFixedRates) {
    if (r.baud == baud) return static_cast<int>(r.code);
  }
  return -1;
}

int outputSpeed(const termios2& t) {
  const unsigned code = t.c_cflag & CBAUD;
  if (code == BOTHER) return static_cast<int>(t.c_ospeed);
  for (const FixedRate& r : kFixedRates) {
    if (r.code == code) return r.baud;
  }
  return code == B0 ? 0 : static_cast<int>(t.c_ospeed);
}

}  // namespace

int save(int fd, std::vector<uint8_t>& saved) {
  termios2 t;
  if (int e = get(fd, t)) return e;
  saved.assign(reinterpret_cast<const uint8_t*>(&t), reinterpret_cast<const uint8_t*>(&t) + sizeof t);
  return 0;
}

int restore(int fd, const std::vector<uint8_t>& saved) {
  if (saved.size() != sizeof(termios2)) return EINVAL;
  termios2 t;
  std::memcpy(&t, saved.data(), sizeof t);
  return ioctl(fd, TCSETS2, &t) == 0 ? 0 : errno;
}

int setRaw(int fd, int baud, bool rtsCts) {
  if (baud <= 0) return EINVAL;
  termios2 t;
  if (int e = get(fd, t)) return e;

  t.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON |
                                      IXOFF | IXANY | IUCLC | IMAXBEL | INPCK);
  t.c_iflag |= IGNPAR;
  t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHOE | ECHOK | ECHONL | ICANON | ISIG | IEXTEN);
  t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS | CBAUD |
                                      (CBAUD << IBSHIFT));
  t.c_cflag |= CS8 | CREAD | CLOCAL;
  if (rtsCts) t.c_cflag |= CRTSCTS;

  // Input speed bits left at 0 mean "same as output".
  const int code = fixedRateCode(baud);
  t.c_cflag |= code >= 0 ? static_cast<tcflag_t>(code) : static_cast<tcflag_t>(BOTHER);
  t.c_ispeed = static_cast<speed_t>(baud);
  t.c_ospeed = static_cast<speed_t>(baud);

  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  return ioctl(fd, TCSETS2, &t) == 0 ? 0 : errno;
}

int query(int fd, int& baud, bool& rtsCts) {
  termios2 t;
  if (int e = get(fd, t)) return e;
  baud = outputSpeed(t);
  rtsCts = (t.c_cflag & CRTSCTS) != 0;
  return 0;
}

}  // namespace platform::serialline
