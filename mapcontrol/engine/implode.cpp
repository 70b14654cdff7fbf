#include "mapcontrol/engine/implode.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "mapcontrol/engine/implodetrees.h"

namespace mapengine {

static_assert(std::endian::native == std::endian::little, "the bit reader loads words little-endian");

void ImplodeDecoder::init(bool dict8k, bool literalTree, uint32_t uncompressedSize) {
  phase_ = Phase::Trees;
  dict8k_ = dict8k;
  literalTree_ = literalTree;
  lowBits_ = dict8k ? 7 : 6;
  minMatch_ = literalTree ? 3 : 2;
  size_ = uncompressedSize;
  total_ = 0;
  failure_ = "";
  treeIndex_ = literalTree ? 0 : 1;
  treeFill_ = 0;
  bits_ = 0;
  nbits_ = 0;
  matchLeft_ = 0;
  matchDist_ = 0;
  window_.fill(0);
  windowPos_ = 0;
}

ImplodeDecoder::Status ImplodeDecoder::fail(const char* why) {
  phase_ = Phase::Failed;
  failure_ = why;
  return Status::Corrupt;
}

bool ImplodeDecoder::buildTable(Table& t, const uint8_t* desc, int descBytes, int symbols) {
  std::array<uint8_t, 256> lengths{};
  int n = 0;
  for (int i = 0; i < descBytes; ++i) {
    const int run = (desc[i] >> 4) + 1;
    const int len = (desc[i] & 15) + 1;
    if (n + run > symbols) return false;
    for (int k = 0; k < run; ++k) lengths[n++] = uint8_t(len);
  }
  if (n != symbols) return false;
  std::array<uint16_t, 256> codes{};
  if (!implodeAssignCodes(std::span(lengths.data(), size_t(symbols)), codes)) return false;

  t = Table{};
  // Sorted order, as the codes were assigned: by length, then value.
  std::array<uint16_t, 17> start{};
  for (int s = 0; s < symbols; ++s) t.count[lengths[s]]++;
  for (int len = 1, at = 0; len <= 16; ++len) {
    start[len] = uint16_t(at);
    at += t.count[len];
    if (t.count[len]) t.maxLen = len;
  }
  std::array<uint16_t, 17> fill = start;
  for (int s = 0; s < symbols; ++s) t.sorted[fill[lengths[s]]++] = uint8_t(s);
  for (int len = 1; len <= 16; ++len) {
    if (!t.count[len]) continue;
    t.last[len] = uint16_t(start[len] + t.count[len] - 1);
    t.lowCode[len] = uint16_t(reverseBits(codes[t.sorted[t.last[len]]], len));
  }
  for (int s = 0; s < symbols; ++s) {
    const int len = lengths[s];
    if (len <= kFastBits) {
      const uint16_t entry = uint16_t(s << 5 | len);
      for (uint32_t i = codes[s]; i < t.fast.size(); i += 1u << len) t.fast[i] = entry;
    } else {
      t.fast[codes[s] & ((1u << kFastBits) - 1)] = kLongCode;
    }
  }
  return true;
}

int ImplodeDecoder::decodeSymbol(const Table& t, uint64_t bits, int avail, int& len) {
  const uint16_t e = t.fast[bits & ((1u << kFastBits) - 1)];
  if (e != kLongCode) {
    if (e == 0) return avail >= std::min(t.maxLen, kFastBits) ? -2 : -1;
    len = e & 31;
    return len <= avail ? int(e >> 5) : -1;
  }
  for (int l = kFastBits + 1; l <= t.maxLen; ++l) {
    if (l > avail) return -1;
    if (!t.count[l]) continue;
    const uint32_t c = reverseBits(uint32_t(bits & ((1u << l) - 1)), l);
    if (c >= t.lowCode[l] && c < uint32_t(t.lowCode[l]) + t.count[l]) {
      len = l;
      return t.sorted[t.last[l] - (c - t.lowCode[l])];
    }
  }
  return -2;
}

bool ImplodeDecoder::readTrees(const uint8_t*& p, const uint8_t* end) {
  while (treeIndex_ < 3 && p < end) {
    treeBytes_[treeFill_++] = *p++;
    const int want = treeBytes_[0] + 2;  // the count byte holds the description's length - 1
    if (treeFill_ < want) continue;
    Table& t = treeIndex_ == 0 ? literal_ : treeIndex_ == 1 ? length_ : distance_;
    if (!buildTable(t, treeBytes_.data() + 1, want - 1, treeIndex_ == 0 ? 256 : 64)) return false;
    ++treeIndex_;
    treeFill_ = 0;
  }
  return true;
}

void ImplodeDecoder::keepHistory(const uint8_t* out, size_t n) {
  if (n >= kWindow) {
    out += n - kWindow;
    n = kWindow;
  }
  const uint32_t at = windowPos_ & (kWindow - 1);
  const size_t first = std::min<size_t>(n, kWindow - at);
  std::memcpy(window_.data() + at, out, first);
  std::memcpy(window_.data(), out + first, n - first);
  windowPos_ += uint32_t(n);
}

ImplodeDecoder::Status ImplodeDecoder::decode(const uint8_t* in, size_t inCount, size_t& inUsed,
                                              uint8_t* out, size_t outCount, size_t& outProduced,
                                              bool lastBlock) {
  inUsed = 0;
  outProduced = 0;
  if (phase_ == Phase::Failed) return Status::Corrupt;
  if (phase_ == Phase::Done || total_ >= size_) {
    phase_ = Phase::Done;
    return Status::Finished;
  }
  const uint8_t* p = in;
  const uint8_t* const end = in + inCount;
  if (phase_ == Phase::Trees) {
    if (!readTrees(p, end)) {
      inUsed = size_t(p - in);
      return fail("bad Shannon-Fano tree");
    }
    if (treeIndex_ < 3) {
      inUsed = size_t(p - in);
      return lastBlock ? fail("stream ends inside its trees") : Status::NeedInput;
    }
    phase_ = Phase::Data;
  }

  uint64_t bits = bits_;
  int nbits = nbits_;
  size_t o = 0;
  const uint32_t lowMask = (1u << lowBits_) - 1;
  Status status = Status::Finished;

  // Copies the pending match; sources before this call's output come from the history window.
  auto copyMatch = [&]() {
    size_t n = std::min<size_t>({matchLeft_, outCount - o, size_t(size_ - total_)});
    const size_t d = matchDist_;
    matchLeft_ -= uint32_t(n);
    total_ += uint32_t(n);
    while (n && d > o) {
      out[o] = window_[(windowPos_ - (d - o)) & (kWindow - 1)];
      ++o;
      --n;
    }
    if (!n) return;
    uint8_t* dst = out + o;
    const uint8_t* src = dst - d;
    o += n;
    if (d >= n) {
      std::memcpy(dst, src, n);
    } else {
      while (n--) *dst++ = *src++;
    }
  };

  for (;;) {
    if (matchLeft_) {
      copyMatch();
      if (matchLeft_ && total_ < size_) {
        status = Status::OutputFull;
        break;
      }
      matchLeft_ = 0;
    }
    if (total_ >= size_) {
      phase_ = Phase::Done;
      status = Status::Finished;
      break;
    }
    if (o >= outCount) {
      status = Status::OutputFull;
      break;
    }
    // Refill: eight bytes at a time while they last, then byte by byte. Bits above nbits may hold
    // the next input bits already; loading them again sets the same values.
    if (end - p >= 8) {
      uint64_t v;
      std::memcpy(&v, p, 8);
      bits |= v << nbits;
      p += (63 - nbits) >> 3;
      nbits |= 56;
    } else {
      while (nbits <= 56 && p < end) {
        bits |= uint64_t(*p++) << nbits;
        nbits += 8;
      }
    }

    // One token, taken whole or not at all.
    uint64_t b = bits;
    int avail = nbits;
    bool shortInput = false;
    bool invalid = false;
    auto take = [&](int n) {
      b >>= n;
      avail -= n;
    };
    do {
      if (avail < 1) { shortInput = true; break; }
      const bool literal = b & 1;
      take(1);
      if (literal) {
        int sym;
        if (literalTree_) {
          int len = 0;
          sym = decodeSymbol(literal_, b, avail, len);
          if (sym < 0) { (sym == -1 ? shortInput : invalid) = true; break; }
          take(len);
        } else {
          if (avail < 8) { shortInput = true; break; }
          sym = int(b & 0xFF);
          take(8);
        }
        bits = b;
        nbits = avail;
        out[o++] = uint8_t(sym);
        ++total_;
        break;
      }
      if (avail < lowBits_) { shortInput = true; break; }
      const uint32_t low = uint32_t(b) & lowMask;
      take(lowBits_);
      int len = 0;
      const int high = decodeSymbol(distance_, b, avail, len);
      if (high < 0) { (high == -1 ? shortInput : invalid) = true; break; }
      take(len);
      int lcode = decodeSymbol(length_, b, avail, len);
      if (lcode < 0) { (lcode == -1 ? shortInput : invalid) = true; break; }
      take(len);
      if (lcode == 63) {
        if (avail < 8) { shortInput = true; break; }
        lcode += int(b & 0xFF);
        take(8);
      }
      bits = b;
      nbits = avail;
      matchDist_ = ((uint32_t(high) << lowBits_) | low) + 1;
      matchLeft_ = uint32_t(lcode + minMatch_);
    } while (false);

    if (invalid) {
      status = fail("bad code in the stream");
      break;
    }
    if (shortInput) {
      if (p < end) continue;  // the byte-wise refill had no room yet; cannot happen with 57+ bits
      if (lastBlock) {
        status = fail("stream ends before the member's size");
      } else {
        status = Status::NeedInput;
      }
      break;
    }
  }

  if (nbits < 64) bits &= (uint64_t(1) << nbits) - 1;
  bits_ = bits;
  nbits_ = nbits;
  keepHistory(out, o);
  inUsed = size_t(p - in);
  outProduced = o;
  return status;
}

}  // namespace mapengine
