#include "recorder/seriallink.h"

#include <chrono>

#include "platform/core/clock.h"
#include "platform/core/serialport.h"

namespace recorder {

int SerialLink::acceptedBaud(int baud) {
  switch (baud) {
    case 110: case 300: case 600: case 1200: case 2400: case 4800: case 14400: case 19200:
    case 38400: case 56000: case 57600: case 115200: case 128000: case 256000:
      return baud;
    default:
      return 9600;
  }
}

SerialLink::SerialLink() = default;

SerialLink::~SerialLink() {
  requestStop();
  stopReader();
  std::lock_guard<std::mutex> lock(portsMutex_);
  ports_.clear();  // each port restores its line settings as it closes
  portHandle_ = -1;
}

platform::SerialPort* SerialLink::port(int handle) {
  std::lock_guard<std::mutex> lock(portsMutex_);
  if (handle < 0) handle = portHandle_.load();
  const auto it = ports_.find(handle);
  return it == ports_.end() ? nullptr : it->second.get();
}

void SerialLink::resetRing() {
  stop_.store(0, std::memory_order_release);
  if (readerRunning()) {
    ring_.discard();
  } else {
    ring_.reset();
  }
}

int SerialLink::openPort(std::string_view device, int baud, bool startReader, bool flowControl) {
  if (startReader && isOpen()) {
    setBaudRate(baud, -1, false);
    return portHandle();
  }
  auto opened = std::make_unique<platform::SerialPort>();
  platform::SerialConfig config;
  config.baud = lineBaud(baud);
  config.flow = flowControl ? platform::FlowControl::RtsCts : platform::FlowControl::None;
  const platform::Status status = opened->open(device, config);
  if (!status.ok()) {
    lastError_ = status.error();
    if (startReader) portHandle_ = -1;
    return -1;
  }
  int handle;
  {
    std::lock_guard<std::mutex> lock(portsMutex_);
    handle = nextHandle_++;
    ports_[handle] = std::move(opened);
  }
  const platform::Status configured = setBaudRate(baud, handle, flowControl);
  if (!configured.ok()) lastError_ = configured.error();
  resetRing();
  if (startReader) {
    platform::SerialPort* own = port(handle);
    portHandle_ = handle;
    reader_ = std::thread([this, own] { readerLoop(own); });
  }
  return handle;
}

platform::Status SerialLink::setBaudRate(int baud, int handle, bool flowControl) {
  platform::SerialPort* target = port(handle);
  if (!target) {
    if (handle < 0) return {};
    return platform::Status::failure("No open port has handle " + std::to_string(handle));
  }
  resetRing();
  platform::SerialConfig config;
  config.baud = lineBaud(baud);
  config.flow = flowControl ? platform::FlowControl::RtsCts : platform::FlowControl::None;
  platform::Status status = target->configure(config);
  // Without flow control the modem lines are dropped; a pseudo-terminal refusing them is no error.
  target->setDtr(flowControl);
  target->setRts(flowControl);
  const platform::Status purged = target->purge();
  if (status.ok() && !purged.ok()) status = purged;
  if (settleMs_ > 0) platform::Clock::sleepMs(settleMs_);
  return status;
}

int SerialLink::writeBytes(const uint8_t* data, size_t size, int handle) {
  platform::SerialPort* target = port(handle);
  if (!target) return 0;
  const platform::Status status = target->write(data, size, writeWindowMs_);
  if (!status.ok()) {
    lastError_ = status.error();
    return 0;
  }
  return 1;
}

void SerialLink::requestStop() {
  stop_.store(1, std::memory_order_release);
  if (platform::SerialPort* own = port(-1)) own->wake();
  ring_.wake();
}

void SerialLink::stopReader() {
  if (!reader_.joinable()) return;
  stop_.store(1, std::memory_order_release);
  if (platform::SerialPort* own = port(-1)) own->wake();
  ring_.wake();
  reader_.join();
}

void SerialLink::closePort(int handle, bool stopReaderFlag) {
  if (stopReaderFlag) stopReader();
  if (handle < 0 || handle == portHandle()) {
    // The reader cannot outlive the port it reads.
    stopReader();
    std::unique_ptr<platform::SerialPort> closing;
    {
      std::lock_guard<std::mutex> lock(portsMutex_);
      const auto it = ports_.find(portHandle_.load());
      if (it != ports_.end()) {
        closing = std::move(it->second);
        ports_.erase(it);
      }
      portHandle_ = -1;
    }
    if (closing) closing->close();
    return;
  }
  std::unique_ptr<platform::SerialPort> closing;
  {
    std::lock_guard<std::mutex> lock(portsMutex_);
    const auto it = ports_.find(handle);
    if (it == ports_.end()) return;
    closing = std::move(it->second);
    ports_.erase(it);
  }
  closing->close();
}

void SerialLink::readerLoop(platform::SerialPort* own) {
  uint8_t buffer[4096];
  while (stop_.load(std::memory_order_acquire) == 0) {
    // Blocks in poll until input arrives or wake() is called; the limit only bounds how long a
    // stop raised without wake() goes unnoticed.
    const platform::Result<size_t> got = own->read(buffer, sizeof buffer, 250);
    if (!got.ok()) {
      // A failed read is repeated, after a pause so that a hung-up line does not spin.
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      continue;
    }
    if (*got > 0) ring_.write(buffer, *got);
  }
}

}  // namespace recorder
