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
// Inc.\Ports" first, else the serial devices found (/dev/ttyUSB*, /dev/ttyACM*, /dev/ttyS*) in a
// stable order (COM1 is the first found). The environment variable PLATFORM_COM_PORTS
// ("COM3=/dev/pts/5;COM4=/dev/pts/6") adds entries ahead of both, for tests.
class ComPortMap {
 public:
  // 3 for "COM3", "com3" or "\\.\COM3"; 0 when the text is no COM name.
  static int portNumber(std::string_view name);
  // The device path of a COM name; a path beginning with '/' is taken as it stands.
  static Result<std::string> resolve(std::string_view name);
  // Every COM name that maps to a device, in port-number order.
  static std::vector<std::string> knownNames();
};

class SerialPort {
 public:
  SerialPort();
  ~SerialPort();  // closes the port
  SerialPort(const SerialPort&) = delete;
  SerialPort& operator=(const SerialPort&) = delete;

  Status open(std::string_view name, const SerialConfig& config);
  Status configure(const SerialConfig& config);  // another speed or flow control on the open port
  void close();                                   // restores the saved line settings
  bool isOpen() const { return fd_ >= 0; }
  const std::string& devicePath() const { return device_; }
  int baud() const { return config_.baud; }

  // Waits up to `timeoutMs` (0: no wait, negative: no limit) for input, or until wake().
  // Returns the bytes read; 0 on a time-out or a wake-up.
  Result<size_t> read(uint8_t* buffer, size_t size, int timeoutMs);
  // Writes every byte or fails when the deadline passes first.
  Status write(const uint8_t* data, size_t size, int deadlineMs);
  Status write(std::string_view text, int deadlineMs) {
    return write(reinterpret_cast<const uint8_t*>(text.data()), text.size(), deadlineMs);
  }
  Status purge();  // drops unread input and unsent output
  Status drain(int deadlineMs);  // waits until the output has left
  void wake();     // makes a blocked read() return at once; safe from any thread

  Status setDtr(bool on);
  Status setRts(bool on);

 private:
  int fd_ = -1;
  int wakeRead_ = -1;
  int wakeWrite_ = -1;
  std::string device_;
  SerialConfig config_;
  std::vector<uint8_t> savedTermios_;  // the line settings found at open, restored at close
};

}  // namespace platform
