#pragma once
// The serial link of a track store: one port held by the store with a reader thread that copies
// every received byte into the receive ring, plus ports that a caller opens without the reader and
// holds by handle. One stop flag ends the reader and, by their own contract, the consumer that
// reads the ring.
//
// Stopping: the stopper raises the stop flag (requestStop()), waits until its consumer thread has
// ended, then calls closePort(-1, true), which waits for the reader and closes the port. When the
// stop is requested inside a handler of a message that the consumer itself sent and waits on, the
// stopper raises the flag and closes the port without waiting for the consumer; the consumer ends
// once the handler returns and keeps its own record that it was stopped, because reopening the
// port clears the flag.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "platform/core/result.h"
#include "recorder/receivering.h"

namespace platform {
class SerialPort;
}

namespace recorder {

class SerialLink {
 public:
  // Accepted line speeds; any other value, 9600 included, gives 9600.
  static int acceptedBaud(int baud);

  SerialLink();
  ~SerialLink();  // stops the reader and closes every port still open
  SerialLink(const SerialLink&) = delete;
  SerialLink& operator=(const SerialLink&) = delete;

  // Opens `device` ("COMn", "\\.\COMn" or a device path) and returns its handle, or -1 (see
  // lastError()). With `startReader` the port becomes the link's own port and the reader starts;
  // when the link's port is already open it is reused at the new speed (flow control off) and the
  // running reader stays. Without it the caller holds the handle and closes it with closePort().
  int openPort(std::string_view device, int baud, bool startReader, bool flowControl);
  // Sets speed (see acceptedBaud), 8N1 and flow control, empties the ring, drops pending input and
  // output, and waits the settling time before it returns. Handle -1: the link's port; nothing
  // happens when it is not open.
  platform::Status setBaudRate(int baud, int handle, bool flowControl);
  // 1 when every byte was written, 0 when the write did not finish within the write window.
  int writeBytes(const uint8_t* data, size_t size, int handle);
  int writeBytes(std::string_view text, int handle) {
    return writeBytes(reinterpret_cast<const uint8_t*>(text.data()), text.size(), handle);
  }
  // With `stopReader`, ends a running reader first. Handle -1 closes the link's port (restoring its
  // line settings); any other handle closes that caller-held port only.
  void closePort(int handle, bool stopReader);

  int portHandle() const { return portHandle_.load(); }
  bool isOpen() const { return portHandle() >= 0; }
  bool readerRunning() const { return reader_.joinable(); }
  // The link's port, for reads of a caller that runs no reader; null when closed.
  platform::SerialPort* port(int handle = -1);

  ReceiveRing& ring() { return ring_; }
  std::atomic<int>& stopFlag() { return stop_; }
  bool stopRequested() const { return stop_.load(std::memory_order_acquire) != 0; }
  // Raises the stop flag and wakes the reader and the ring's consumer.
  void requestStop();

  // Waited after a speed change for the receiver to settle (program time); 0 for none.
  void setSettleMs(int ms) { settleMs_ = ms; }
  int settleMs() const { return settleMs_; }
  // Gives up a write that has not finished after this long (program time).
  void setWriteWindowMs(int ms) { writeWindowMs_ = ms; }
  // Takes each speed as given instead of by acceptedBaud(); one the line cannot take is then an
  // error of the open or the speed change (the utility object's port).
  void setExactBaud(bool exact) { exactBaud_ = exact; }

  const platform::Error& lastError() const { return lastError_; }

 private:
  int lineBaud(int baud) const { return exactBaud_ ? baud : acceptedBaud(baud); }
  void readerLoop(platform::SerialPort* port);
  void stopReader();
  void resetRing();

  ReceiveRing ring_;
  std::atomic<int> stop_{0};
  std::atomic<int> portHandle_{-1};
  std::thread reader_;
  std::mutex portsMutex_;
  std::map<int, std::unique_ptr<platform::SerialPort>> ports_;
  int nextHandle_ = 3;
  int settleMs_ = 1000;
  int writeWindowMs_ = 3000;
  bool exactBaud_ = false;
  platform::Error lastError_;
};

}  // namespace recorder
