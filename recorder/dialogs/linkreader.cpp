#include "recorder/dialogs/linkreader.h"

#include "recorder/dialogs/recordermessages.h"

namespace recorder {

LinkReader::Messages LinkReader::recorderMessages() { return {kWmNmeaLine, kWmSirfFrame, kWmUbxFrame}; }

void LinkReader::start(const platform::WindowRef& window) {
  CTrackApi* api = &api_;
  ReceiveShared* shared = &shared_;
  const Messages m = messages_;
  worker_.start([window, api, shared, m](platform::WorkerThread::Run& run) {
    ReceiveLoop loop(*api, *shared);
    loop.run([&run] { return run.stopRequested(); },
             [&run, &window, &m](ReceiveItem& item) {
               unsigned msg = m.nmeaLine;
               platform::WParam w = item.bytes.size();
               platform::LParam l = reinterpret_cast<platform::LParam>(&item);
               switch (item.type) {
                 case ReceiveItem::Type::Line: msg = m.nmeaLine; break;
                 case ReceiveItem::Type::SirfFrame:
                 case ReceiveItem::Type::Reject: msg = m.sirfFrame; break;
                 case ReceiveItem::Type::UbxFrame: msg = m.ubxFrame; break;
                 case ReceiveItem::Type::Watchdog:
                   msg = m.ubxFrame;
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
