#include "recorder/framecutter.h"

#include <algorithm>

#include "platform/core/clock.h"

#include "recorder/sirfprotocol.h"
#include "recorder/ubxprotocol.h"

namespace recorder {

std::string_view cutFrameText(CutFrame::Kind kind) {
  switch (kind) {
    case CutFrame::Kind::TooLong: return "Data longer than 1023 bytes!";
    case CutFrame::Kind::TrailingMarker: return "Trailing Marker Error!";
    case CutFrame::Kind::Checksum: return "Checksum Error!";
    default: return {};
  }
}

void FrameCutter::setAccepted(bool sirf, bool ubx) {
  sirf_ = sirf;
  ubx_ = ubx;
}

void FrameCutter::feed(std::span<const uint8_t> bytes) {
  // Compact now and then so the buffer never grows beyond one frame plus what was fed.
  if (start_ > 0 && start_ >= buffer_.size() / 2) {
    buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(start_));
    start_ = 0;
  }
  buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
  if (!bytes.empty()) lastFeedMs_ = platform::Clock::nowMs();
}

bool FrameCutter::abandonIfQuiet(int64_t quietMs) {
  if (held() == 0 || platform::Clock::nowMs() - lastFeedMs_ < quietMs) return false;
  abandonPending();
  return true;
}

void FrameCutter::dropFront(std::size_t n, bool counted) {
  n = std::min(n, held());
  start_ += n;
  if (counted) dropped_ += n;
  if (start_ == buffer_.size()) {
    buffer_.clear();
    start_ = 0;
  }
}

std::optional<CutFrame> FrameCutter::reject(CutFrame::Kind kind, FrameProtocol protocol, std::size_t keep) {
  CutFrame r;
  r.kind = kind;
  r.protocol = protocol;
  keep = std::min(keep, held());
  r.bytes.assign(at(0), at(0) + keep);
  ++rejected_;
  dropFront(1);  // search again from the byte after this start
  rejectedRest_ = keep - 1;
  return r;
}

void FrameCutter::takeRejected() {
  if (rejectedRest_ == 0) return;
  dropFront(rejectedRest_, false);
  rejectedRest_ = 0;
  --rejected_;
  ++frames_;
  --dropped_;  // the first byte, counted as dropped by the reject
}

void FrameCutter::abandonPending() {
  rejectedRest_ = 0;
  if (held() > 0) dropFront(1);
}

void FrameCutter::clear() {
  dropped_ += held();
  buffer_.clear();
  start_ = 0;
  rejectedRest_ = 0;
}

std::optional<CutFrame> FrameCutter::next() {
  rejectedRest_ = 0;
  for (;;) {
    if (held() == 0) return std::nullopt;
    const uint8_t b0 = *at(0);
    const bool sirfStart = sirf_ && b0 == sirf::kStart1;
    const bool ubxStart = ubx_ && b0 == ubx::kSync1;
    if (!sirfStart && !ubxStart) {
      dropFront(1);
      continue;
    }
    if (held() < 2) return std::nullopt;
    const uint8_t b1 = *at(1);
    if (sirfStart && b1 != sirf::kStart2) {
      dropFront(1);
      continue;
    }
    if (ubxStart && b1 != ubx::kSync2) {
      dropFront(1);
      continue;
    }
    if (sirfStart) {
      if (held() < 4) return std::nullopt;
      if (*at(2) & 0x80) return reject(CutFrame::Kind::SilentReject, FrameProtocol::Sirf, 4);
      const std::size_t length = sirf::readBe16(at(2));
      if (length > sirf::kMaxPayload) return reject(CutFrame::Kind::TooLong, FrameProtocol::Sirf, 4);
      const std::size_t size = length + sirf::kFrameOverhead;
      if (held() < size) return std::nullopt;
      std::span<const uint8_t> f(at(0), size);
      switch (sirf::checkFrame(f)) {
        case sirf::FrameCheck::Ok: break;
        case sirf::FrameCheck::TrailingMarker: return reject(CutFrame::Kind::TrailingMarker, FrameProtocol::Sirf, size);
        case sirf::FrameCheck::TooShort: {
          // A well-formed frame without a payload: nothing to dispatch, but no junk either.
          CutFrame r{CutFrame::Kind::SilentReject, FrameProtocol::Sirf, {f.begin(), f.end()}};
          ++rejected_;
          dropFront(size, false);
          return r;
        }
        default: return reject(CutFrame::Kind::Checksum, FrameProtocol::Sirf, size);
      }
      CutFrame r{CutFrame::Kind::Frame, FrameProtocol::Sirf, {f.begin(), f.end()}};
      ++frames_;
      dropFront(size, false);
      return r;
    }
    if (held() < 6) return std::nullopt;
    const std::size_t length = ubx::readLe16(at(4));
    if (length > ubx::kMaxPayload) return reject(CutFrame::Kind::TooLong, FrameProtocol::Ubx, 6);
    const std::size_t size = length + ubx::kFrameOverhead;
    if (held() < size) return std::nullopt;
    std::span<const uint8_t> f(at(0), size);
    const ubx::Checksum c = ubx::checksum(f.subspan(2, size - 4));
    if (c.a != f[size - 2] || c.b != f[size - 1]) return reject(CutFrame::Kind::Checksum, FrameProtocol::Ubx, size);
    CutFrame r{length == 0 ? CutFrame::Kind::SilentReject : CutFrame::Kind::Frame, FrameProtocol::Ubx,
               {f.begin(), f.end()}};
    if (length == 0) {
      ++rejected_;
    } else {
      ++frames_;
    }
    dropFront(size, false);
    return r;
  }
}

}  // namespace recorder
