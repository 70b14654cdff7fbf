#include "recorder/dialogs/linkreader.h"

#include "recorder/dialogs/recordermessages.h"

namespace recorder {

void LinkReader::start(const platform::WindowRef& window) {
  CTrackApi* api = &api_;
  ReceiveShared* shared = &shared_;
  worker_.start([window, api, shared](platform::WorkerThread::Run& run) {
    ReceiveLoop loop(*api, *shared);
    loop.run([&run] { return run.stopRequested(); },
             [&run, &window](ReceiveItem& item) {
               unsigned msg = kWmNmeaLine;
               platform::WParam w = item.bytes.size();
               platform::LParam l = reinterpret_cast<platform::LParam>(&item);
               switch (item.type) {
                 case ReceiveItem::Type::Line: msg = kWmNmeaLine; break;
                 case ReceiveItem::Type::SirfFrame:
                 case ReceiveItem::Type::Reject: msg = kWmSirfFrame; break;
                 case ReceiveItem::Type::UbxFrame: msg = kWmUbxFrame; break;
                 case ReceiveItem::Type::Watchdog:
                   msg = kWmUbxFrame;
                   w = kWatchdogSignal;
                   l = 0;
                   break;
               }
               return run.send(window, msg, w, l).has_value();
             });
  });
}

void LinkReader::stop() {
  worker_.requestStop();
  api_.RequestStop();
  worker_.stop();
}

}  // namespace recorder
