#pragma once
// Cuts SiRF binary and UBX frames out of the byte stream of the receive ring. Bytes go in as they
// arrive, in pieces of any size; whole frames and the rejects come out. After a bad length, a
// missing end marker or a wrong checksum the cutter drops only the first byte of the candidate
// and searches again from the next one, so one damaged frame never swallows the frames behind it.
// Bytes outside frames (NMEA text, line noise) are dropped and counted.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace recorder {

enum class FrameProtocol { Sirf, Ubx };

struct CutFrame {
  enum class Kind {
    Frame,           // a whole frame that passed its checks
    TooLong,         // length field above 1023 (SiRF: 1024..32767): "Data longer than 1023 bytes!"
    SilentReject,    // SiRF length with its top bit set, or an empty payload: no text
    TrailingMarker,  // SiRF: no B0 B3 where the length puts it: "Trailing Marker Error!"
    Checksum,        // "Checksum Error!"
  };
  Kind kind = Kind::Frame;
  FrameProtocol protocol = FrameProtocol::Sirf;
  std::vector<uint8_t> bytes;  // the whole frame (Frame) or the rejected candidate's first bytes
};
std::string_view cutFrameText(CutFrame::Kind kind);

class FrameCutter {
 public:
  // Which start sequences begin a frame (a SiRF link also watches for B5 62, by which a u-blox
  // unit makes itself known).
  void setAccepted(bool sirf, bool ubx);
  void feed(std::span<const uint8_t> bytes);
  // The next frame or reject, or nothing until more bytes arrive.
  std::optional<CutFrame> next();
  // Gives up the frame that is waiting for bytes (a time-out: its length field was wrong) and
  // searches the bytes held behind its start again.
  void abandonPending();
  // abandonPending() when a frame has been waiting for bytes while the line stayed quiet for
  // `quietMs` of program time (a wrong length field would otherwise hold every later frame);
  // true when it gave one up. Call it whenever a read times out.
  bool abandonIfQuiet(int64_t quietMs);
  // Forgets every held byte (the line speed changed).
  void clear();
  // The reject next() gave last is taken as a whole frame after all (a UBX log record with a
  // wrong checksum that the read-out accepts): its bytes are not searched again. Call it before
  // the next call of next().
  void takeRejected();

  bool hasPending() const { return buffer_.size() > start_; }
  uint64_t framesCut() const { return frames_; }
  uint64_t framesRejected() const { return rejected_; }
  uint64_t bytesDropped() const { return dropped_; }

 private:
  void dropFront(std::size_t n, bool counted = true);
  std::size_t held() const { return buffer_.size() - start_; }
  const uint8_t* at(std::size_t i) const { return buffer_.data() + start_ + i; }
  std::optional<CutFrame> reject(CutFrame::Kind kind, FrameProtocol protocol, std::size_t keep);

  std::vector<uint8_t> buffer_;
  std::size_t start_ = 0;
  bool sirf_ = true;
  bool ubx_ = true;
  uint64_t frames_ = 0;
  uint64_t rejected_ = 0;
  uint64_t dropped_ = 0;
  int64_t lastFeedMs_ = 0;
  std::size_t rejectedRest_ = 0;  // bytes of the last reject still held after its first
};

}  // namespace recorder
