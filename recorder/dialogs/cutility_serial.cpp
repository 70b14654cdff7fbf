// The utility object's serial half: its own port, reader thread and receive ring, which the track
// store's serial link provides. Every wait reads the program clock.
#include <QString>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/core/clock.h"
#include "platform/core/serialport.h"
#include "platform/gui/promptservice.h"
#include "recorder/dialogs/cutility.h"
#include "recorder/dialogs/viewerhost.h"

namespace recorder {

namespace {

constexpr int kLastPortNumber = 8;
constexpr int kReadPauseMs = 1000;    // Read gives back what came once the line pauses this long
constexpr int kHangUpPauseMs = 400;  // between the escape characters

bool endsWithNoCase(const char* bytes, size_t length, std::string_view text) {
  if (length < text.size()) return false;
  const char* end = bytes + length - text.size();
  for (size_t i = 0; i < text.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(end[i])) != std::tolower(static_cast<unsigned char>(text[i])))
      return false;
  }
  return true;
}

}  // namespace

SerialLink& CUtility::link() {
  if (!link_) {
    link_ = std::make_unique<SerialLink>();
    link_->setSettleMs(0);      // the port is ready once opened
    link_->setExactBaud(true);  // a speed the line cannot take is an error, not 9600
  }
  return *link_;
}

int CUtility::OpenPort(int port, int baud) {
  if (IsPortOpen()) ClosePort();
  const std::string name =
      platform::ComPortMap::portName(port >= 1 && port <= kLastPortNumber ? port : 1);
  if (link().openPort(name, baud, true, true) >= 0) return 1;
  platform::PromptService::instance().messageBox(
      QStringLiteral("%1\n\n%2").arg(QString::fromLatin1(kPortFailed), QString::fromStdString(link().lastError().message)),
      "Error", platform::MessageIcon::Warning, platform::MessageButtons::Ok, host_.mainWindow());
  return 0;
}

int CUtility::ClosePort() {
  if (!IsPortOpen()) return 0;
  link_->closePort(-1, true);
  return 1;
}

int CUtility::Write(const uint8_t* bytes, int count) {
  if (!IsPortOpen() || count < 0 || (count > 0 && !bytes)) return -1;
  if (count == 0) return 0;
  return link_->writeBytes(bytes, static_cast<size_t>(count), -1) ? count : -1;
}

int CUtility::Send(const uint8_t* bytes, int count) { return count >= 0 && Write(bytes, count) == count ? 1 : 0; }

int CUtility::Read(uint8_t* buffer, int count) {
  if (!IsPortOpen() || count < 0 || (count > 0 && !buffer)) return -1;
  ReceiveRing& ring = link_->ring();
  size_t got = 0;
  const auto want = static_cast<size_t>(count);
  while (got < want) {
    got += ring.read(buffer + got, want - got);
    if (got == want || !ring.waitForData(link_->stopFlag(), kReadPauseMs)) break;
  }
  return static_cast<int>(got);
}

int CUtility::ReadBytes(uint8_t* buffer, int count, int seconds) {
  if (!IsPortOpen() || count < 0 || (count > 0 && !buffer)) return -1;
  ReceiveRing& ring = link_->ring();
  const auto want = static_cast<size_t>(count);
  if (want > ring.capacity()) return -1;  // could never all be waiting at once
  const platform::Deadline deadline((static_cast<int64_t>(std::max(seconds, 0)) + 1) * 1000);
  while (ring.available() < want) {
    if (deadline.expired() || link_->stopRequested()) return -1;
    ring.waitForData(link_->stopFlag(), static_cast<int>(deadline.remainingMs()), want);
  }
  return static_cast<int>(ring.read(buffer, want));
}

int CUtility::WaitForText(char* buffer, int size, std::string_view text, int seconds) {
  if (!IsPortOpen() || size <= 0 || !buffer) return -1;
  std::memset(buffer, 0, static_cast<size_t>(size));
  ReceiveRing& ring = link_->ring();
  const platform::Deadline deadline(static_cast<int64_t>(std::max(seconds, 0)) * 1000);
  // Bytes are looked at where they wait and taken only once the call ends with a result, so a
  // time-out leaves them all for the next reader.
  size_t seen = 0;
  while (seen < static_cast<size_t>(size)) {
    while (ring.available() <= seen) {
      if (deadline.expired() || link_->stopRequested()) return -1;
      ring.waitForData(link_->stopFlag(), static_cast<int>(deadline.remainingMs()), seen + 1);
    }
    ring.peek(seen, reinterpret_cast<uint8_t*>(buffer) + seen, 1);
    ++seen;
    if (endsWithNoCase(buffer, seen, text)) {
      ring.read(reinterpret_cast<uint8_t*>(buffer), seen);
      return static_cast<int>(seen);
    }
  }
  ring.read(reinterpret_cast<uint8_t*>(buffer), seen);
  return 0;
}

int CUtility::HangUpModem() {
  if (!IsPortOpen()) return 0;
  for (int i = 0; i < 3; ++i) {
    Send("+");
    platform::Clock::sleepMs(kHangUpPauseMs);
  }
  Send("ATH\r");
  return ClosePort();
}

}  // namespace recorder
