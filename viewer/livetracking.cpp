/*
 * Turns the NMEA lines of a GPS port into live track points while the view draws them. Start opens
 * the port, readies the store and sets the line reader going. Each line then reaches OnNmeaLine,
 * the assembler joins lines into epochs, and a finished point goes through addPoint into the store
 * and on to OnLiveRedraw. store_ is non-null only while tracking runs, and the handlers test it,
 * so late messages and timeouts after Stop do nothing. Three timers pace the work: the settling
 * pause, the watchdog for a silent receiver, and the pause that releases an epoch still held.
 */
#include "viewer/livetracking.h"

#include <QTimer>

#include <string_view>

#include "platform/core/clock.h"
#include "platform/gui/promptservice.h"
#include "recorder/dialogs/linkreader.h"
#include "recorder/dialogs/viewerappsettings.h"
#include "viewer/common/viewermessages.h"
#include "viewer/common/viewerpopups.h"

namespace viewer {

namespace {
// The receive loop's line mode ("$" to line feed; a line over 4,096 bytes is dropped).
constexpr int kLineMode = 1;
// "5820 PORT" before the user chose a port.
constexpr const char* kUnassigned = "UNASSIGNED";
}  // namespace

LiveTracking::LiveTracking(platform::Window& window, LiveTrackingView& view)
    : window_(window), view_(view), settle_(std::make_unique<QTimer>()), pause_(std::make_unique<QTimer>()) {
  // Both timers fire once per start, and starting a running one again pushes its timeout back.
  settle_->setSingleShot(true);
  QObject::connect(settle_.get(), &QTimer::timeout, [this] { OnSettled(); });
  pause_->setSingleShot(true);
  QObject::connect(pause_.get(), &QTimer::timeout, [this] { OnPause(); });
  window_.setHandler(WM_NMEA_LINE, [this](platform::Window&, platform::WParam w, platform::LParam l) {
    return OnNmeaLine(w, l);
  });
  window_.setHandler(WM_LIVE_REDRAW,
                     [this](platform::Window&, platform::WParam, platform::LParam) { return OnLiveRedraw(); });
}

LiveTracking::~LiveTracking() { Stop(); }

QString LiveTracking::satellitesText(int satellites) {
  // A count of 2 is named in the text; 0 or less gives the acquiring text without a number.
  if (satellites >= 1) return QString::asprintf(" %d GPS satellites in view.  Please wait... ", satellites);
  return kAcquiring;
}

bool LiveTracking::Start(recorder::ViewerAppSettings& settings) {
  recorder::CTrackApi* store = view_.LiveStore();
  if (!store) return false;
  // A second Start ends the earlier run first, so two runs never share the port or the reader.
  Stop();
  // Live times are shown in the user's zone, as a loaded recording's are.
  recorder::applyLoadSettings(*store, settings);

  // The receiver settles during the pause before the watchdog starts, not in a wait here.
  recorder::SerialLink& link = store->Link();
  const int settleMs = link.settleMs();
  link.setSettleMs(0);
  const int handle = store->OpenPort(settings.port, settings.nmeaBaud, 1, 0);
  // Restored before the result is looked at, so the link keeps its own settling time even when
  // opening failed.
  link.setSettleMs(settleMs);
  if (handle < 0) {
    const std::string reason = settings.port.empty() || settings.port == kUnassigned
                                   ? std::string("no port is assigned to the GPS unit")
                                   : link.lastError().message;
    platform::PromptService::instance().messageBox(
        QString::fromStdString("Real-time tracking cannot open the GPS port: " + reason + "."), kCaption,
        platform::MessageIcon::Warning, platform::MessageButtons::Ok, &window_);
    return false;
  }

  // The live points' plot coordinates are taken relative to the map extent of this moment.
  recorder::GeoArea area{-180, 90, 180, -90};
  // Without a map extent the area stays the whole world, in the order left, top, right, bottom.
  if (const std::optional<recorder::GeoArea> shown = view_.LiveMapExtent()) area = *shown;
  store->SetArea(1, area);
  store->SetAreaAndReplot(area);
  store->ResetLivePoints();

  assembler_ = std::make_unique<recorder::LiveEpochAssembler>(*store);
  // A reader is bound to its store when built, so it is kept for later starts and replaced only
  // when the view brings another store.
  if (!reader_ || readerStore_ != store) {
    const recorder::LinkReader::Messages messages{WM_NMEA_LINE, WM_SIRF_FRAME, WM_UBX_FRAME};
    reader_ = std::make_unique<recorder::LinkReader>(*store, shared_, messages);
    readerStore_ = store;
  }
  shared_.mode.store(kLineMode);
  shared_.watchdogArmed.store(false);
  shared_.clearCutter.store(true);
  // The stop flag left by an earlier Stop has to be down before the reader starts.
  store->StopFlag().store(0);
  // Set before the reader starts, because OnNmeaLine drops every line while this is null.
  store_ = store;
  lines_ = points_ = 0;
  redrawBusy_ = false;
  reader_->start(window_.ref());
  settle_->start(platform::Clock::realMilliseconds(kSettleMs));
  return true;
}

void LiveTracking::Stop() {
  // Makes a repeated Stop harmless, including the one from the destructor.
  if (!store_) return;
  settle_->stop();
  pause_->stop();
  recorder::CTrackApi* store = store_;
  // Lines still handed over while the reader ends find tracking over and are let go.
  store_ = nullptr;
  if (reader_) reader_->stop();
  store->ClosePort(-1, 1);
  window_.stopTimer(kWatchdogTimer);
  closeSatellitePopup();
}

bool LiveTracking::readerEnded() const { return !reader_ || reader_->allEnded(); }

void LiveTracking::OnSettled() {
  // From here the watchdog counts, so a receiver silent from the start is reported about 1000 +
  // 4000 ms after the port opened.
  if (!running()) return;
  window_.setTimer(kWatchdogTimer, kWatchdogMs);
  view_.DrawLivePanels();
}

bool LiveTracking::OnTimer(int id) {
  if (id != kWatchdogTimer) return false;
  OnWatchdog();
  return true;
}

bool LiveTracking::watchdogRunning() const { return window_.hasTimer(kWatchdogTimer); }

void LiveTracking::OnWatchdog() {
  // Once: lines arriving later are still handled, but the watchdog does not come back.
  window_.stopTimer(kWatchdogTimer);
  // Tracking itself goes on: neither the reader nor the port is touched here.
  closeSatellitePopup();
  platform::PromptService::instance().messageBox(kNoUnit, kCaption, platform::MessageIcon::Warning,
                                                 platform::MessageButtons::Ok, &window_);
}

platform::LResult LiveTracking::OnNmeaLine(platform::WParam, platform::LParam l) {
  const auto* item = reinterpret_cast<const recorder::ReceiveItem*>(l);
  if (!item || !store_ || !assembler_) return 0;
  ++lines_;
  // Only a watchdog already running gets a fresh 4000 ms; a line during the settling pause, or
  // after the warning, does not start it.
  if (window_.hasTimer(kWatchdogTimer)) window_.setTimer(kWatchdogTimer, kWatchdogMs);
  const std::string_view line(reinterpret_cast<const char*>(item->bytes.data()), item->bytes.size());
  const recorder::LiveEpochAssembler::Outcome out = assembler_->feed(line);
  // A line that carries no satellite count leaves the popup as it is.
  if (out.satellites) {
    if (*out.satellites < recorder::LiveEpochAssembler::kMinSatellites) {
      showSatellitePopup(*out.satellites);
    } else {
      closeSatellitePopup();
    }
  }
  if (out.point) addPoint(*out.point);
  // While an epoch is held each line restarts the 2000 ms, so OnPause comes only after that long
  // without a line.
  if (assembler_->holding()) {
    pause_->start(platform::Clock::realMilliseconds(kPauseMs));
  } else {
    pause_->stop();
  }
  return 0;
}

void LiveTracking::OnPause() {
  if (!store_ || !assembler_) return;
  if (const recorder::LiveEpochAssembler::Outcome out = assembler_->flush(); out.point) addPoint(*out.point);
}

void LiveTracking::addPoint(const recorder::TrackPointRecord& point) {
  // Stored before the redraw is asked for, so that the view finds the new point. Callers have
  // already checked store_.
  store_->AddLivePoint(point, 0, 0);
  ++points_;
  window_.send(WM_LIVE_REDRAW);
}

platform::LResult LiveTracking::OnLiveRedraw() {
  // Cleared before the view is called, so that a BeginRedraw made while it draws is granted.
  redrawBusy_ = false;
  if (!store_) return 0;
  view_.RedrawLiveTrack();
  view_.UpdateLivePanels();
  return 0;
}

bool LiveTracking::BeginRedraw() {
  if (redrawBusy_) return false;
  // It stays set until the next live point asks for a redraw.
  redrawBusy_ = true;
  return true;
}

void LiveTracking::showSatellitePopup(int satellites) {
  const QString text = satellitesText(satellites);
  if (!popup_) popup_ = std::make_unique<CWaitPopupDlg>(&window_);
  // One popup object serves the whole lifetime; while it is up only its text changes.
  if (popup_->isShown()) {
    popup_->setText(text);
  } else {
    popup_->show(text, &window_);
  }
  popupFlag_ = true;
}

void LiveTracking::closeSatellitePopup() {
  if (popup_) popup_->close();
  popupFlag_ = false;
}

bool LiveTracking::satellitePopupShown() const { return popupFlag_ && popup_ && popup_->isShown(); }

QString LiveTracking::satellitePopupText() const { return popup_ && popup_->isShown() ? popup_->text() : QString(); }

}  // namespace viewer
