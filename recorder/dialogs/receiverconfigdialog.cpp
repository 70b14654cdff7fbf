#include "recorder/dialogs/receiverconfigdialog.h"

#include "platform/core/clock.h"
#include "platform/gui/promptservice.h"
#include "recorder/dialogs/recordermessages.h"
#include "recorder/downloadsequence_receiver.h"

namespace recorder {

ReceiverConfigDialog::ReceiverConfigDialog(platform::DialogTemplate t, CTrackApi& api, int serialKind, int& nmeaBaud,
                                           QWidget* parent)
    : platform::Dialog(std::move(t), parent),
      config_(api, *this, serialKind, nmeaBaud),
      reader_(api, config_.shared()) {
  setHandler(kWmNmeaLine, [this](platform::Window&, platform::WParam, platform::LParam l) -> platform::LResult {
    const auto* it = reinterpret_cast<const ReceiveItem*>(l);
    config_.onNmeaLine(std::string_view(reinterpret_cast<const char*>(it->bytes.data()), it->bytes.size()));
    afterConfigStep();
    return 0;
  });
  setHandler(kWmUbxFrame, [this](platform::Window&, platform::WParam w, platform::LParam l) -> platform::LResult {
    if (w == kWatchdogSignal && l == 0) return 0;
    config_.onUbxFrame(reinterpret_cast<const ReceiveItem*>(l)->bytes);
    afterConfigStep();
    return 0;
  });
  setHandler(kWmSirfFrame, [](platform::Window&, platform::WParam, platform::LParam) -> platform::LResult { return 0; });
}

ReceiverConfigDialog::~ReceiverConfigDialog() {
  config_.closePort();
  reader_.stop();
}

void ReceiverConfigDialog::onTimer(int id) {
  config_.onTimer(id);
  afterConfigStep();
}

void ReceiverConfigDialog::onDestroy() {
  platform::Dialog::onDestroy();
  config_.closePort();
}

QString ReceiverConfigDialog::noticeCaption(std::string_view caption) const {
  return QString::fromUtf8(caption.data(), static_cast<int>(caption.size()));
}

void ReceiverConfigDialog::message(std::string_view text, std::string_view caption, ConfigIcon icon) {
  const platform::MessageIcon i = icon == ConfigIcon::Information ? platform::MessageIcon::Information
                                  : icon == ConfigIcon::Error     ? platform::MessageIcon::Error
                                                                  : platform::MessageIcon::Warning;
  platform::PromptService::instance().messageBox(QString::fromUtf8(text.data(), static_cast<int>(text.size())),
                                                 noticeCaption(caption), i, platform::MessageButtons::Ok, this);
}

void ReceiverConfigDialog::startTimer(int id, int ms) { setTimer(id, ms); }
void ReceiverConfigDialog::stopTimer(int id) { platform::Dialog::stopTimer(id); }
void ReceiverConfigDialog::pause(int ms) {
  if (ms > 0) platform::Clock::sleepMs(ms);
}
void ReceiverConfigDialog::startReader() { reader_.start(ref()); }
void ReceiverConfigDialog::stopReader() { reader_.stop(); }
void ReceiverConfigDialog::beginWait() { waits_.push_back(std::make_unique<platform::WaitCursor>()); }
void ReceiverConfigDialog::endWait() {
  if (!waits_.empty()) waits_.pop_back();
}

}  // namespace recorder
