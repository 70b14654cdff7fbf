#pragma once
// A self-contained live NMEA reader on a port of its own (COM1..COM4): it switches a TSIP
// receiver to NMEA output at 4800 baud and then reads groups of sentences, each starting with
// a ZDA, on its own thread, handing every complete group to a handler. The thread ends when
// stop() is called, also while it waits for input.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/result.h"

namespace platform {
class SerialPort;
}

namespace recorder {

// The message id a window gets for each live point that the reader appended.
inline constexpr int kLivePointMessage = 0x0400 + 1101;

class NmeaLiveReader {
 public:
  using GroupHandler = std::function<void(const std::vector<std::string>& sentences)>;

  // A sentence longer than this is cut; the rest of it up to its line end is dropped.
  static constexpr size_t kMaxSentenceLength = 1024;
  // The two TSIP packets that set the receiver's port (4800 8N1, TSIP in, NMEA out) and its NMEA
  // output (every second, GGA, VTG and ZDA).
  static const std::vector<uint8_t>& portSettingsPacket();
  static const std::vector<uint8_t>& nmeaOutputPacket();

  NmeaLiveReader();
  ~NmeaLiveReader();  // stops the thread and closes the port
  NmeaLiveReader(const NmeaLiveReader&) = delete;
  NmeaLiveReader& operator=(const NmeaLiveReader&) = delete;

  // Opens "COM<port>" (1..4; any other number gives COM1) at 4800 8N1 and sends both packets.
  platform::Status open(int port);
  bool isOpen() const;
  // Starts the reader thread; `groupSize` sentences make a group.
  void start(int groupSize, GroupHandler handler);
  // Asks the thread to end, waits for it and closes the port; false when the port was not open.
  bool stop();

  // Plain reads and writes on the port. A read waits up to `count` + 1 ms for input.
  platform::Result<size_t> read(uint8_t* buffer, size_t count);
  bool write(const uint8_t* bytes, size_t count);
  // Reads bytes up to a carriage return; the text before it. False when stopped or the port fails.
  bool readSentence(std::string& text);
  // Reads `count` sentences: the first must start with "GPZDA"; each further one starts after the
  // next "$". False on any failure.
  bool readSentenceGroup(int count);
  const std::vector<std::string>& sentences() const { return sentences_; }

 private:
  bool readByte(uint8_t& byte);
  void run(int groupSize);

  std::unique_ptr<platform::SerialPort> port_;
  std::thread thread_;
  std::atomic<bool> stopRequested_{false};
  GroupHandler handler_;
  std::vector<std::string> sentences_;
  uint8_t buffer_[256];
  size_t bufferBegin_ = 0;
  size_t bufferEnd_ = 0;
};

}  // namespace recorder
