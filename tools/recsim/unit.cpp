#include "tools/recsim/unit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace recsim {

namespace {
enum FaultSlot { kDrop, kDelay, kDuplicate, kChecksum, kEnd, kLength, kJunk };

uint32_t be32(const Bytes& p, std::size_t i) {
  return (uint32_t{p[i]} << 24) | (uint32_t{p[i + 1]} << 16) | (uint32_t{p[i + 2]} << 8) | p[i + 3];
}
uint32_t le32(const Bytes& p, std::size_t i) {
  return p[i] | (uint32_t{p[i + 1]} << 8) | (uint32_t{p[i + 2]} << 16) | (uint32_t{p[i + 3]} << 24);
}

}  // namespace

Unit::Unit(const UnitConfig& config, std::vector<TruthFix> track)
    : config_(config), track_(std::move(track)), speed_(config.nmeaBaud) {
  if (config_.kind == UnitKind::Sirf) {
    memory_.assign(static_cast<std::size_t>(config_.sectors) * config_.sectorSize, 0xFF);
    const SirfEncoded log = encodeSirfLog(track_, config_.sirf);
    groups_ = log.groups;
    firstAddress_ = config_.memoryStart + static_cast<uint32_t>(config_.firstLogSector) * config_.sectorSize;
    const std::size_t offset = firstAddress_ - config_.memoryStart;
    const std::size_t room = memory_.size() - offset;
    logged_ = config_.emptyLog ? 0 : static_cast<uint32_t>(std::min(room, log.bytes.size()));
    std::copy_n(log.bytes.begin(), logged_, memory_.begin() + static_cast<long>(offset));
  } else if (!config_.emptyLog) {
    ubxLog_ = encodeUbxLog(track_, config_.ubxWeek10);
  }
}

void Unit::queue(Bytes bytes, int64_t due, bool byByte) {
  // Keep the stream in order: nothing is due before what is already queued.
  if (!out_.empty()) due = std::max(due, out_.back().dueMs);
  out_.push_back(OutChunk{due, std::move(bytes), byByte});
}

bool Unit::hit(int period, int& applied) {
  if (period <= 0) return false;
  if (answers_ % static_cast<uint64_t>(period) != 0) return false;
  if (config_.faults.limit > 0 && applied >= config_.faults.limit) return false;
  ++applied;
  return true;
}

void Unit::answer(Bytes frame, int64_t now, bool isSirf, int64_t extraDelay) {
  const Faults& f = config_.faults;
  if (f.silent) return;
  ++answers_;
  if (hit(f.drop, applied_[kDrop])) return;
  if (hit(f.corruptChecksum, applied_[kChecksum])) frame[frame.size() - (isSirf ? 3 : 1)] ^= 0x01;
  if (f.logChecksum && !isSirf && frame[2] == 0x21 && frame[3] == 0x05) frame[frame.size() - 2] ^= 0x5A;
  if (hit(f.corruptEnd, applied_[kEnd])) frame[frame.size() - (isSirf ? 1 : 2)] ^= 0xFF;
  if (hit(f.badLength, applied_[kLength])) {
    if (isSirf) {
      frame[3] = static_cast<uint8_t>(frame[3] + 7);
    } else {
      frame[4] = static_cast<uint8_t>(frame[4] + 7);
    }
  }
  int64_t due = now + 20 + extraDelay;
  if (hit(f.delay, applied_[kDelay])) due += f.delayMs;
  if (hit(f.junk, applied_[kJunk])) {
    // Noise with stray start bytes in it, as a noisy line gives.
    queue(Bytes{'j', 'u', 'n', 'k', 0xA0, 0x00, 0xB5, 0x62, 0x05, 0xA0, 0xA2, 0x03, 0xFF, 0xB0}, due, f.byteByByte);
  }
  const bool twice = hit(f.duplicate, applied_[kDuplicate]);
  if (twice) queue(frame, due, f.byteByByte);
  queue(std::move(frame), due, f.byteByByte);
}

void Unit::fromHost(const uint8_t* data, std::size_t size, int lineBaud, int64_t now) {
  for (std::size_t i = 0; i < size; ++i) {
    uint8_t b = data[i];
    if (!config_.usb && lineBaud != speed_) {
      // At the wrong speed the unit hears noise.
      b = static_cast<uint8_t>((b * 7 + 13) ^ 0x5A);
      ++garbled_;
    }
    parser_.push(b);
  }
  while (auto h = parser_.pop()) {
    switch (h->kind) {
      case Heard::Kind::Line: onLine(h->line, now); break;
      case Heard::Kind::Sirf:
        if (binary_ && !h->payload.empty()) onSirf(h->payload, now);
        break;
      case Heard::Kind::Ubx:
        if (config_.kind == UnitKind::Ubx) onUbx(h->cls, h->id, h->payload, now);
        break;
    }
  }
}

void Unit::onLine(const std::string& line, int64_t now) {
  if (config_.kind != UnitKind::Sirf || binary_) return;
  // "$PSRF100,0,<baud>,8,1,0*hh": SiRF binary at that speed (the download asks for 38400).
  const std::string head = "$PSRF100,0,";
  const auto star = line.find('*');
  if (line.compare(0, head.size(), head) != 0 || star == std::string::npos) return;
  const std::string body = line.substr(1, star - 1);
  if (line != nmeaSentence(body)) return;  // checksum and CR LF must be right
  const std::string rest = body.substr(head.size() - 1);
  const auto comma = rest.find(',');
  if (comma == std::string::npos || rest.substr(comma) != ",8,1,0") return;
  const int baud = std::atoi(rest.substr(0, comma).c_str());
  if (baud <= 0) return;
  binary_ = true;
  speed_ = baud;
  nextTick_ = now + 1000;
}

void Unit::onSirf(const Bytes& p, int64_t now) {
  const uint8_t id = p[0];
  if (id == 0xBB && p.size() == 1) {
    Bytes r{0x7C};
    const uint32_t end = config_.memoryStart + static_cast<uint32_t>(memory_.size());
    const uint32_t firstSector = static_cast<uint32_t>(config_.firstLogSector);
    const uint32_t lastSector =
        logged_ == 0 ? firstSector : (firstAddress_ - config_.memoryStart + logged_ - 1) / config_.sectorSize;
    r.push_back(static_cast<uint8_t>(firstSector));
    r.push_back(static_cast<uint8_t>(lastSector));
    appendBe32(r, config_.memoryStart);
    appendBe32(r, end);
    appendBe32(r, firstAddress_);
    appendBe32(r, logged_);
    answer(sirfFrame(r), now, true);
  } else if (id == 0xB8 && p.size() == 5) {
    const uint32_t address = be32(p, 1);
    Bytes r{0x79};
    appendBe32(r, address);
    for (uint32_t i = 0; i < 512; ++i) {
      const uint64_t at = uint64_t{address} + i - config_.memoryStart;
      r.push_back(address >= config_.memoryStart && at < memory_.size() ? memory_[at] : 0xFF);
    }
    answer(sirfFrame(r), now, true);
  } else if (id == 0xB6 && p.size() == 2) {
    if (config_.faults.refuseErase) return;
    const uint8_t sector = p[1];
    if (sector == 0xFF) {
      std::fill(memory_.begin(), memory_.end(), 0xFF);
      erasedSectors_ = config_.sectors;
      logged_ = 0;
    } else if (sector < config_.sectors) {
      std::fill_n(memory_.begin() + static_cast<long>(sector) * config_.sectorSize, config_.sectorSize, 0xFF);
      ++erasedSectors_;
      const uint32_t lastSector = (firstAddress_ - config_.memoryStart + (logged_ ? logged_ - 1 : 0)) / config_.sectorSize;
      if (sector >= lastSector) logged_ = 0;  // the log is gone once its last sector is
    }
    answer(sirfFrame(Bytes{0x7B, sector}), now, true, 100);
  } else if (id == 0xBF && p.size() == 1) {
    Bytes r{0x7E};
    for (uint16_t w : params_) appendBe16(r, w);
    answer(sirfFrame(r), now, true);
  } else if (id == 0xBE && p.size() == 15) {
    for (int i = 0; i < 7; ++i) params_[i] = static_cast<uint16_t>((p[1 + 2 * i] << 8) | p[2 + 2 * i]);
    answer(sirfFrame(Bytes{0x0B, 0xBE}), now, true);
  } else if (id == 0x81 && p.size() == 24) {
    binary_ = false;
    const int baud = (p[22] << 8) | p[23];
    if (baud > 0) speed_ = baud;
    nextTick_ = now + 1000;
  } else if (id == 0x84) {
    // Software version poll.
    const std::string version = std::string(1, '\x06') + "GSW3.5.0-RECSIM";
    Bytes r(version.begin(), version.end());
    r.push_back(0);
    answer(sirfFrame(r), now, true);
  } else {
    answer(sirfFrame(Bytes{0x0C, id}), now, true);  // not understood
  }
}

void Unit::ubxAck(uint8_t cls, uint8_t id, bool ok, int64_t now, int64_t extraDelay) {
  answer(ubxFrame(0x05, ok ? 0x01 : 0x00, Bytes{cls, id}), now, false, extraDelay);
}

void Unit::onUbx(uint8_t cls, uint8_t id, const Bytes& p, int64_t now) {
  if (cls == 0x06 && id == 0x00 && p.size() >= 20) {
    const uint32_t baud = le32(p, 8);
    const uint16_t out = static_cast<uint16_t>(p[14] | (p[15] << 8));
    nmeaOut_ = (out & 0x0002) != 0;
    binary_ = !nmeaOut_;
    const bool change = baud != 0 && static_cast<int>(baud) != speed_;
    if (baud != 0) speed_ = static_cast<int>(baud);
    // After a speed change the acknowledgement comes at the new speed, a moment later.
    ubxAck(cls, id, true, now, change ? 1000 : 0);
    if (nmeaOut_) nextTick_ = now + 1000 + (change ? 1000 : 0);
  } else if (cls == 0x06 && (id == 0x11 || id == 0x08 || id == 0x09)) {
    ubxAck(cls, id, !(id == 0x09 && config_.faults.refuseSave), now);
  } else if (cls == 0x21 && id == 0x02 && p.empty()) {
    Bytes r(64, 0);
    const uint32_t n = static_cast<uint32_t>(ubxLog_.size());
    const uint32_t a = 4096 + n * 24, b = 4096;
    for (int i = 0; i < 4; ++i) {
      r[16 + i] = static_cast<uint8_t>(a >> (8 * i));
      r[20 + i] = static_cast<uint8_t>(b >> (8 * i));
      r[24 + i] = static_cast<uint8_t>(n >> (8 * i));
    }
    answer(ubxFrame(0x21, 0x02, r), now, false);
  } else if (cls == 0x21 && id == 0x03) {
    if (config_.faults.refuseErase) {
      ubxAck(cls, id, false, now);
      return;
    }
    ubxLog_.clear();
    logErased_ = true;
    ubxAck(cls, id, true, now, 200);
  } else if (cls == 0x21 && id == 0x05 && p.size() == 8) {
    const uint32_t first = le32(p, 0), count = le32(p, 4);
    for (uint32_t k = 0; k < count && uint64_t{first} + k < ubxLog_.size(); ++k) {
      Bytes r = ubxLog_[first + k];
      r[2] = static_cast<uint8_t>(k);
      answer(ubxFrame(0x21, 0x05, r), now, false);
    }
  } else if (cls == 0x0A && id == 0x04 && p.empty()) {
    Bytes r(40, 0);
    const std::string sw = "RECSIM 1.0", hw = "00080000";
    std::copy(sw.begin(), sw.end(), r.begin());
    std::copy(hw.begin(), hw.end(), r.begin() + 30);
    answer(ubxFrame(0x0A, 0x04, r), now, false);
  } else {
    ubxAck(cls, id, false, now);
  }
}

std::string Unit::nmeaBurst(int64_t now) {
  (void)now;
  if (track_.empty()) return {};
  if (config_.tracking) {
    // A receiver on the move: every fix once, then nothing more.
    if (truthIndex_ >= track_.size()) return {};
    const std::size_t i = truthIndex_++;
    return trackingEpoch(*config_.tracking, track_[i], track_[std::min(i + 1, track_.size() - 1)], static_cast<int>(i));
  }
  const TruthFix& f = track_[truthIndex_ % track_.size()];
  const TruthFix& g = track_[(truthIndex_ + 1) % track_.size()];
  ++truthIndex_;
  const FixFields ff = fixFields(f, g);
  const std::string position = nmeaCoordinate(f.latitude, true) + "," + nmeaCoordinate(f.longitude, false);
  char num[96];
  std::string s;
  std::snprintf(num, sizeof num, ",1,08,1.0,%.1f,M,47.0,M,,", f.height - 47.0);
  s += nmeaSentence("GPGGA," + ff.hms + "," + position + num);
  std::snprintf(num, sizeof num, ",%.1f,%.1f,", ff.knots, ff.course);
  s += nmeaSentence("GPRMC," + ff.hms + ",A," + position + num + ff.dmy + ",,,A");
  std::snprintf(num, sizeof num, "GPVTG,%.1f,T,,M,%.1f,N,%.1f,K,A", ff.course, ff.knots, double(f.speedKmh));
  s += nmeaSentence(num);
  return s;
}

Bytes Unit::navigationMessage() {
  // MID 2, measured navigation data: position, velocity, mode, week and time of the current fix.
  if (track_.empty()) return {};
  const TruthFix& f = track_[truthIndex_++ % track_.size()];
  const Ecef e = toEcef(f.latitude, f.longitude, f.height);
  const GpsStamp g = toGps(f.utcSeconds);
  Bytes p{0x02};
  for (double v : {e.x, e.y, e.z}) appendBe32(p, static_cast<uint32_t>(static_cast<int32_t>(std::llround(v))));
  for (int i = 0; i < 3; ++i) appendBe16(p, 0);
  p.push_back(0x04);  // mode 1: 3-D fix
  p.push_back(5);     // HDOP 1.0
  p.push_back(0);
  appendBe16(p, static_cast<uint32_t>(g.week & 1023));
  appendBe32(p, g.timeOfWeek * 100u);
  p.push_back(6);
  for (uint8_t prn : {3, 6, 11, 14, 19, 22, 0, 0, 0, 0, 0, 0}) p.push_back(prn);
  return sirfFrame(p);
}

void Unit::tick(int64_t now) {
  if (config_.faults.silent || now < nextTick_) return;
  if (binary_) {
    // A SiRF unit in binary mode reports its fix once a second, as real ones do.
    if (config_.kind != UnitKind::Sirf || !config_.sirfNavigation) return;
    nextTick_ = now + 1000;
    queue(navigationMessage(), now, config_.faults.byteByByte);
    return;
  }
  if (!nmeaOut_) return;
  nextTick_ = now + 1000;
  const std::string s = nmeaBurst(now);
  if (!s.empty()) queue(Bytes(s.begin(), s.end()), now, config_.faults.byteByByte);
}

std::vector<OutChunk> Unit::takeDue(int64_t now) {
  std::vector<OutChunk> due;
  while (!out_.empty() && out_.front().dueMs <= now) {
    due.push_back(std::move(out_.front()));
    out_.erase(out_.begin());
  }
  return due;
}

int64_t Unit::nextDueMs() const {
  int64_t next = out_.empty() ? -1 : out_.front().dueMs;
  const bool periodic = binary_ ? (config_.kind == UnitKind::Sirf && config_.sirfNavigation) : nmeaOut_;
  if (periodic && !config_.faults.silent) next = next < 0 ? nextTick_ : std::min(next, nextTick_);
  return next;
}

}  // namespace recsim
