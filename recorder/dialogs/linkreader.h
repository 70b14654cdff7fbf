#pragma once
// The receive thread of a recorder dialog: a worker that runs the receive loop on the track
// store's ring and hands every line and frame to the dialog window by a blocking send
// (kWmNmeaLine, kWmSirfFrame, kWmUbxFrame; the UBX watchdog as kWmUbxFrame with 0xFFFF).
#include "platform/gui/window.h"
#include "platform/gui/workerthread.h"
#include "recorder/ctrackapi.h"
#include "recorder/downloadsequence_receiver.h"

namespace recorder {

class LinkReader {
 public:
  LinkReader(CTrackApi& api, ReceiveShared& shared) : api_(api), shared_(shared) {}
  // A new run handing over to `window`; a run still going is stopped first.
  void start(const platform::WindowRef& window);
  // Raises the store's stop flag and waits for the run, except inside the run's own hand-over.
  void stop();
  bool allEnded() const { return worker_.allEnded(); }

 private:
  CTrackApi& api_;
  ReceiveShared& shared_;
  platform::WorkerThread worker_;
};

}  // namespace recorder
