#include "recorder/nmealivereader.h"

#include "platform/core/serialport.h"

namespace recorder {

const std::vector<uint8_t>& NmeaLiveReader::portSettingsPacket() {
  static const std::vector<uint8_t> packet = {0x10, 0xBC, 0x00, 0x06, 0x06, 0x03, 0x00,
                                              0x00, 0x00, 0x02, 0x04, 0x00, 0x10, 0x03};
  return packet;
}

const std::vector<uint8_t>& NmeaLiveReader::nmeaOutputPacket() {
  static const std::vector<uint8_t> packet = {0x10, 0x7A, 0x00, 0x01, 0x00, 0x00, 0x00, 0x25, 0x10, 0x03};
  return packet;
}

NmeaLiveReader::NmeaLiveReader() = default;

NmeaLiveReader::~NmeaLiveReader() { stop(); }

bool NmeaLiveReader::isOpen() const { return port_ && port_->isOpen(); }

platform::Status NmeaLiveReader::open(int port) {
  if (isOpen()) return {};
  if (port < 1 || port > 4) port = 1;
  auto opened = std::make_unique<platform::SerialPort>();
  platform::SerialConfig config;
  config.baud = 4800;
  if (platform::Status st = opened->open("COM" + std::to_string(port), config); !st) return st;
  port_ = std::move(opened);
  bufferBegin_ = bufferEnd_ = 0;
  stopRequested_ = false;
  if (!write(portSettingsPacket().data(), portSettingsPacket().size()) ||
      !write(nmeaOutputPacket().data(), nmeaOutputPacket().size())) {
    port_.reset();
    return platform::Status::failure("The receiver on COM" + std::to_string(port) +
                                     " did not take the NMEA output settings");
  }
  return {};
}

void NmeaLiveReader::start(int groupSize, GroupHandler handler) {
  if (!isOpen() || thread_.joinable()) return;
  handler_ = std::move(handler);
  stopRequested_ = false;
  thread_ = std::thread([this, groupSize] { run(groupSize); });
}

bool NmeaLiveReader::stop() {
  if (!isOpen()) return false;
  stopRequested_ = true;
  port_->wake();
  if (thread_.joinable()) thread_.join();
  port_->close();
  port_.reset();
  return true;
}

platform::Result<size_t> NmeaLiveReader::read(uint8_t* buffer, size_t count) {
  if (!isOpen()) return platform::Error{"The live receiver port is not open", 0};
  size_t n = 0;
  while (n < count && bufferBegin_ < bufferEnd_) buffer[n++] = buffer_[bufferBegin_++];
  if (n > 0) return n;
  return port_->read(buffer, count, int(count) + 1);
}

bool NmeaLiveReader::write(const uint8_t* bytes, size_t count) {
  return isOpen() && port_->write(bytes, count, 5000).ok();
}

bool NmeaLiveReader::readByte(uint8_t& byte) {
  while (bufferBegin_ == bufferEnd_) {
    if (stopRequested_.load() || !isOpen()) return false;
    // Blocks in poll; stop() wakes it.
    const platform::Result<size_t> got = port_->read(buffer_, sizeof buffer_, 1000);
    if (!got.ok()) return false;
    bufferBegin_ = 0;
    bufferEnd_ = *got;
  }
  byte = buffer_[bufferBegin_++];
  return true;
}

bool NmeaLiveReader::readSentence(std::string& text) {
  text.clear();
  uint8_t b;
  for (;;) {
    if (!readByte(b)) return false;
    if (b == '\r') return true;
    if (text.size() < kMaxSentenceLength) text += char(b);
  }
}

bool NmeaLiveReader::readSentenceGroup(int count) {
  sentences_.assign(count > 0 ? size_t(count) : 0, std::string());
  if (count <= 0) return false;
  if (!readSentence(sentences_[0]) || sentences_[0].compare(0, 5, "GPZDA") != 0) return false;
  for (int i = 1; i < count; ++i) {
    uint8_t b = 0;
    do {
      if (!readByte(b)) return false;
    } while (b != '$');
    if (!readSentence(sentences_[size_t(i)])) return false;
  }
  return true;
}

void NmeaLiveReader::run(int groupSize) {
  while (!stopRequested_.load()) {
    uint8_t b = 0;
    if (!readByte(b)) {
      if (stopRequested_.load()) break;
      // A port that fails keeps failing; wait a little instead of spinning on it.
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      continue;
    }
    if (b != '$') continue;
    if (readSentenceGroup(groupSize) && handler_) handler_(sentences_);
  }
}

}  // namespace recorder
