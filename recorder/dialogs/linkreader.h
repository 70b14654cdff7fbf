#pragma once
// The receive thread of a recorder dialog: a worker that runs the receive loop on the track
// store's ring and hands every line and frame to the dialog window by a blocking send
// (kWmNmeaLine, kWmSirfFrame, kWmUbxFrame, or a program's own numbers; the UBX watchdog as the
// UBX frame message with 0xFFFF and no item).
#include "platform/gui/window.h"
#include "platform/gui/workerthread.h"
#include "recorder/ctrackapi.h"
#include "recorder/downloadsequence_receiver.h"

namespace recorder {

class LinkReader {
 public:
  // The window messages of the hand-overs (the recorder dialogs' unless a program has its own).
  struct Messages {
    unsigned nmeaLine;
    unsigned sirfFrame;
    unsigned ubxFrame;
  };
  static Messages recorderMessages();

  LinkReader(CTrackApi& api, ReceiveShared& shared) : LinkReader(api, shared, recorderMessages()) {}
  LinkReader(CTrackApi& api, ReceiveShared& shared, Messages messages)
      : api_(api), shared_(shared), messages_(messages) {}
  // A new run handing over to `window`; a run still going is stopped first.
  void start(const platform::WindowRef& window);
  // Raises the store's stop flag and waits for the run, except inside the run's own hand-over.
  void stop();
  bool allEnded() const { return worker_.allEnded(); }

 private:
  CTrackApi& api_;
  ReceiveShared& shared_;
  Messages messages_;
  platform::WorkerThread worker_;
};

}  // namespace recorder
