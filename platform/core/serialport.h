#pragma once
// Serial ports on POSIX. A port is named "COMn" (or "\\.\COMn") and found through the port map,
// or given as a device path. It is opened exclusively (TIOCEXCL plus flock), in raw 8N1 at any of
// the speeds the recorders use (4800 to 115200, 14400 through the non-standard-rate interface),
// with RTS/CTS flow control on or off. Modem-line calls that a pseudo-terminal refuses are not
// errors. Every time-out is program time (platform::Clock), so tests can speed waits up.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/result.h"

namespace platform {

enum class FlowControl { None, RtsCts };

struct SerialConfig {
  int baud = 4800;
  FlowControl flow = FlowControl::None;
};

// "COMn" names: `COMn=/dev/...` entries under the settings key "Software\Tervalume Systems,
// Inc.\Ports" first (the user's, then the machine's), else the serial devices found
// (/dev/ttyUSB*, /dev/ttyACM*, /dev/ttyS*) in a stable order, on the lowest numbers that no entry
// takes (COM1 is the first found when there are no entries). The environment variable
// PLATFORM_COM_PORTS ("COM3=/dev/pts/5;COM4=/dev/pts/6") adds entries ahead of both, for tests;
// while it is set no devices are searched, so a test sees only the ports it names.
class ComPortMap {
 public:
  static constexpr int kLastPort = 256;  // a port search walks COM1 .. COM256

  // 3 for "COM3", "com3" or "\\.\COM3"; 0 when the text is no COM name (or beyond COM256).
  static int portNumber(std::string_view name);
  static std::string portName(int number) { return "COM" + std::to_string(number); }
  // The device path of a COM name; a path beginning with '/' is taken as it stands.
  static Result<std::string> resolve(std::string_view name);
  // Every COM name that maps to a device, in port-number order.
  static std::vector<std::string> knownNames();

  // The serial devices under `devDir` in map order: ttyUSB*, ttyACM*, then the ttyS* ports that
  // have a UART behind them (per `sysDir`, normally /sys/class/tty); the system console is left
  // out so that a port search never writes to it.
  static std::vector<std::string> foundDevices(const std::string& devDir = "/dev",
                                               const std::string& sysDir = "/sys/class/tty");
};

// One open serial line. read() is meant for one reader thread; write(), purge(), drain(),
// configure() and the modem-line calls may come from another thread while it waits; wake() from
// any thread. close() must not race a read() or write(): stop the reader (wake() it) first.
class SerialPort {
 public:
  static constexpr int kMinBaud = 50;
  static constexpr int kMaxBaud = 4000000;

  SerialPort();
  ~SerialPort();  // closes the port
  SerialPort(const SerialPort&) = delete;
  SerialPort& operator=(const SerialPort&) = delete;

  Status open(std::string_view name, const SerialConfig& config);
  Status configure(const SerialConfig& config);  // another speed or flow control on the open port
  void close();                                   // restores the saved line settings
  bool isOpen() const { return fd_ >= 0; }
  const std::string& devicePath() const { return device_; }
  const std::string& name() const { return name_; }  // as given to open()
  int baud() const { return config_.baud; }
  FlowControl flow() const { return config_.flow; }

  // Waits up to `timeoutMs` (0: no wait, negative: no limit) for input, or until wake().
  // Returns the bytes read; 0 on a time-out or a wake-up. Once the device has hung up (unplugged,
  // the other end of a pseudo-terminal closed) every read fails at once with EIO.
  Result<size_t> read(uint8_t* buffer, size_t size, int timeoutMs);
  // Writes every byte or fails when the deadline passes first (negative: no limit).
  Status write(const uint8_t* data, size_t size, int deadlineMs);
  Status write(std::string_view text, int deadlineMs) {
    return write(reinterpret_cast<const uint8_t*>(text.data()), text.size(), deadlineMs);
  }
  Status purge();  // drops unread input and unsent output
  Status drain(int deadlineMs);  // waits until the output has left
  // Makes a blocked read() return at once; a wake-up with no reader waiting ends the next read()
  // at once instead, so a stop request made just before the reader waits is never missed.
  void wake();

  Status setDtr(bool on);
  Status setRts(bool on);

 private:
  Status fail(const char* what, int error) const;
  Status setModemLine(int line, bool on);
  void clearWake();

  int fd_ = -1;
  int wakeRead_ = -1;
  int wakeWrite_ = -1;
  std::string device_;
  std::string name_;
  SerialConfig config_;
  std::vector<uint8_t> savedTermios_;  // the line settings found at open, restored at close
};

}  // namespace platform
