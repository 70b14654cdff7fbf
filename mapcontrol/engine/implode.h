#pragma once
// Decoder of imploded zip members (method 6): Shannon-Fano coded literals, lengths and distances
// over a 4 KB or 8 KB sliding dictionary. It works one input block at a time and can stop when
// its input or its output block runs out, continuing at the next call where it stopped.
#include <array>
#include <cstddef>
#include <cstdint>

namespace mapengine {

class ImplodeDecoder {
 public:
  enum class Status {
    NeedInput,   // all input taken; call again with the next block
    OutputFull,  // the output block is full; call again with the unused input
    Finished,    // the member's uncompressed size has been produced
    Corrupt,     // the stream is not a valid imploded stream, or ends too early
  };

  // Starts a new member. Decoding stops at `uncompressedSize`: padding bits after the last token
  // are never turned into bytes.
  void init(bool dict8k, bool literalTree, uint32_t uncompressedSize);

  // Decodes from in[0..inCount) into out[0..outCount). `inUsed` and `outProduced` report what was
  // taken and made. `lastBlock` says that no input follows this block: running out of input before
  // the uncompressed size is reached is then a corrupt (truncated) stream.
  Status decode(const uint8_t* in, size_t inCount, size_t& inUsed, uint8_t* out, size_t outCount,
                size_t& outProduced, bool lastBlock);

  uint32_t produced() const { return total_; }
  const char* failure() const { return failure_; }

 private:
  static constexpr int kFastBits = 11;
  static constexpr uint16_t kLongCode = 0xFFFF;

  struct Table {
    std::array<uint16_t, 1u << kFastBits> fast{};  // 0 none, kLongCode longer, else sym<<5|len
    std::array<uint16_t, 17> lowCode{};             // smallest code of each length, MSB first
    std::array<uint16_t, 17> count{};
    std::array<uint16_t, 17> last{};                // sorted index of that smallest code
    std::array<uint8_t, 256> sorted{};
    int maxLen = 0;
  };

  enum class Phase { Trees, Data, Done, Failed };

  bool buildTable(Table& t, const uint8_t* desc, int descBytes, int symbols);
  bool readTrees(const uint8_t*& p, const uint8_t* end);
  // Decodes one symbol from the low bits of `bits` (`avail` of them valid). Returns the symbol,
  // -1 when more bits are needed, -2 when the bits form no code.
  static int decodeSymbol(const Table& t, uint64_t bits, int avail, int& len);
  Status fail(const char* why);
  void keepHistory(const uint8_t* out, size_t n);

  Phase phase_ = Phase::Done;
  bool dict8k_ = false;
  bool literalTree_ = false;
  int lowBits_ = 6;
  int minMatch_ = 2;
  uint32_t size_ = 0;
  uint32_t total_ = 0;
  const char* failure_ = "";

  // Tree descriptions are gathered whole before they are read.
  int treeIndex_ = 0;
  int treeFill_ = 0;
  std::array<uint8_t, 257> treeBytes_{};
  Table literal_, length_, distance_;

  uint64_t bits_ = 0;
  int nbits_ = 0;
  uint32_t matchLeft_ = 0;
  uint32_t matchDist_ = 0;

  // The last 8 KB of output; bytes before the start of the member read as zeros.
  static constexpr uint32_t kWindow = 8192;
  std::array<uint8_t, kWindow> window_{};
  uint32_t windowPos_ = 0;
};

// The work area of the archive reader's decoder and the calls that drive it.
inline size_t ImplodeWorkSize() { return sizeof(ImplodeDecoder); }
inline void ImplodeInit(ImplodeDecoder& work, bool dict8k, bool literalTree, uint32_t uncompressedSize) {
  work.init(dict8k, literalTree, uncompressedSize);
}

}  // namespace mapengine
