#pragma once
// The receive loop of the recorder dialogs: it takes bytes out of the track store's receive ring
// and cuts them, by the mode the user-interface thread leaves in the shared state, into NMEA lines
// ("$" to LF) or SiRF and UBX frames (resynchronising after damage), and hands each one over with
// a blocking call. The loop waits on the ring, never spins: an idle open port costs no CPU.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "recorder/framecutter.h"

namespace recorder {

class CTrackApi;

// Shared between the user-interface thread and the receive loop.
struct ReceiveShared {
  // 1 and 3: NMEA lines; 0 and 2: frames; 4: lines and UBX frames together (configuration).
  std::atomic<int> mode{0};
  // 1 SiRF (also watching for B5 62, by which a u-blox unit makes itself known), 2 UBX.
  std::atomic<int> kind{1};
  std::atomic<bool> watchdogArmed{false};
  std::atomic<int64_t> lastUbxMs{0};
  // Set by the user-interface thread: forget held bytes, give up a waiting frame. (A change of
  // line speed needs no flag: the loop forgets what it holds at the ring's discard.)
  std::atomic<bool> clearCutter{false};
  std::atomic<bool> abandonPending{false};
};

// One hand-over.
struct ReceiveItem {
  enum class Type { Line, SirfFrame, UbxFrame, Reject, Watchdog };
  Type type = Type::Line;
  // The line (with LF), the whole frame, or a reject's candidate as far as its length reached.
  std::vector<uint8_t> bytes;
  std::string text;  // a reject's status text
  CutFrame::Kind rejectKind = CutFrame::Kind::Frame;
  FrameProtocol protocol = FrameProtocol::Sirf;
  // Set by the handler of a reject that took the candidate as a whole frame after all; the loop
  // then does not search its bytes again.
  bool taken = false;
};

// Silence after the last UBX frame that ends a read-out (program time).
inline constexpr int64_t kUbxWatchdogMs = 5000;

class ReceiveLoop {
 public:
  // `handOver` returns false when the loop must end (stopped, or the window is gone).
  using HandOver = std::function<bool(ReceiveItem&)>;

  ReceiveLoop(CTrackApi& api, ReceiveShared& shared) : api_(api), shared_(shared) {}
  // Runs until the store's stop flag, `stopRequested` or a refused hand-over ends it.
  void run(const std::function<bool()>& stopRequested, const HandOver& handOver);

 private:
  bool lineByte(uint8_t b, const HandOver& handOver);
  bool drainFrames(const HandOver& handOver);
  void accept();
  // Forgets the held bytes of a line or frame (they came at another speed, or were given up).
  void forgetHeld();

  CTrackApi& api_;
  ReceiveShared& shared_;
  FrameCutter cutter_;
  std::vector<uint8_t> line_;
  bool inLine_ = false;
  int acceptedKind_ = -1;
  int acceptedMode_ = -1;
  uint64_t discards_ = 0;  // the ring's discards that the held bytes have seen
};

}  // namespace recorder
