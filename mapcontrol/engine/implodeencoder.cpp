#include "mapcontrol/engine/implodeencoder.h"

#include <algorithm>
#include <array>
#include <queue>

#include "mapcontrol/engine/implodetrees.h"

namespace mapengine {
namespace {

class BitWriter {
 public:
  explicit BitWriter(std::vector<uint8_t>& out) : out_(out) {}
  void put(uint32_t value, int bits) {
    acc_ |= uint64_t(value) << n_;
    n_ += bits;
    while (n_ >= 8) {
      out_.push_back(uint8_t(acc_));
      acc_ >>= 8;
      n_ -= 8;
    }
  }
  void flush() {
    if (n_ > 0) out_.push_back(uint8_t(acc_));
    acc_ = 0;
    n_ = 0;
  }

 private:
  std::vector<uint8_t>& out_;
  uint64_t acc_ = 0;
  int n_ = 0;
};

// Huffman code lengths (1..16) for every symbol. Every symbol gets a code, as the stored trees
// describe all of them; counts are halved until the longest code fits in 16 bits.
std::vector<uint8_t> codeLengths(std::vector<uint64_t> freq) {
  const size_t n = freq.size();
  for (auto& f : freq) f += 1;
  for (;;) {
    struct Node {
      uint64_t weight;
      int index;
    };
    auto cmp = [](const Node& a, const Node& b) {
      return a.weight != b.weight ? a.weight > b.weight : a.index > b.index;
    };
    std::priority_queue<Node, std::vector<Node>, decltype(cmp)> queue(cmp);
    std::vector<int> parent(2 * n, -1);
    for (size_t i = 0; i < n; ++i) queue.push({freq[i], int(i)});
    int next = int(n);
    while (queue.size() > 1) {
      const Node a = queue.top();
      queue.pop();
      const Node b = queue.top();
      queue.pop();
      parent[a.index] = next;
      parent[b.index] = next;
      queue.push({a.weight + b.weight, next++});
    }
    std::vector<uint8_t> lengths(n);
    int longest = 0;
    for (size_t i = 0; i < n; ++i) {
      int depth = 0;
      for (int k = int(i); parent[k] >= 0; k = parent[k]) ++depth;
      lengths[i] = uint8_t(std::max(depth, 1));
      longest = std::max(longest, depth);
    }
    if (longest <= kImplodeMaxCodeBits) return lengths;
    for (auto& f : freq) f = (f >> 1) + 1;
  }
}

struct Code {
  std::vector<uint8_t> lengths;
  std::vector<uint16_t> codes;
};

Code makeCode(const std::vector<uint64_t>& freq) {
  Code c;
  c.lengths = codeLengths(freq);
  c.codes.resize(c.lengths.size());
  implodeAssignCodes(c.lengths, c.codes);
  return c;
}

void writeTree(std::vector<uint8_t>& out, const std::vector<uint8_t>& lengths) {
  std::vector<uint8_t> desc;
  for (size_t i = 0; i < lengths.size();) {
    size_t run = 1;
    while (i + run < lengths.size() && run < 16 && lengths[i + run] == lengths[i]) ++run;
    desc.push_back(uint8_t((run - 1) << 4 | (lengths[i] - 1)));
    i += run;
  }
  out.push_back(uint8_t(desc.size() - 1));
  out.insert(out.end(), desc.begin(), desc.end());
}

struct Token {
  uint16_t length;  // 0 for a literal
  uint16_t value;   // the literal byte, or distance - 1
};

}  // namespace

std::vector<uint8_t> implodeEncode(std::span<const uint8_t> data, bool dict8k, bool literalTree) {
  const uint32_t window = dict8k ? 8192 : 4096;
  const int lowBits = dict8k ? 7 : 6;
  const uint32_t minMatch = literalTree ? 3 : 2;
  const uint32_t maxMatch = minMatch + 63 + 255;
  const size_t size = data.size();

  // Greedy matching over hash chains of the first minMatch bytes.
  std::vector<Token> tokens;
  tokens.reserve(size / 2 + 16);
  std::vector<int64_t> head(1u << 16, -1);
  std::vector<int64_t> prev(window, -1);
  auto hashAt = [&](size_t i) -> uint32_t {
    if (minMatch == 2) return uint32_t(data[i]) << 8 | data[i + 1];
    const uint32_t v = uint32_t(data[i]) << 16 | uint32_t(data[i + 1]) << 8 | data[i + 2];
    return (v * 2654435761u) >> 16;
  };
  auto insert = [&](size_t i) {
    if (i + minMatch > size) return;
    const uint32_t h = hashAt(i);
    prev[i % window] = head[h];
    head[h] = int64_t(i);
  };
  size_t i = 0;
  while (i < size) {
    uint32_t bestLen = 0;
    size_t bestDist = 0;
    if (i + minMatch <= size) {
      const uint32_t limit = uint32_t(std::min<size_t>(maxMatch, size - i));
      int64_t cand = head[hashAt(i)];
      for (int chain = 0; chain < 48 && cand >= 0; ++chain) {
        const size_t dist = i - size_t(cand);
        if (dist > window) break;
        uint32_t len = 0;
        while (len < limit && data[size_t(cand) + len] == data[i + len]) ++len;
        if (len > bestLen) {
          bestLen = len;
          bestDist = dist;
          if (len == limit) break;
        }
        const int64_t before = prev[size_t(cand) % window];
        if (before >= cand) break;  // the slot was reused by a newer position
        cand = before;
      }
    }
    if (bestLen >= minMatch) {
      tokens.push_back({uint16_t(bestLen), uint16_t(bestDist - 1)});
      for (uint32_t k = 0; k < bestLen; ++k) insert(i + k);
      i += bestLen;
    } else {
      tokens.push_back({0, data[i]});
      insert(i);
      ++i;
    }
  }

  std::vector<uint64_t> litFreq(256), lenFreq(64), distFreq(64);
  for (const Token& t : tokens) {
    if (t.length == 0) {
      litFreq[t.value]++;
    } else {
      lenFreq[std::min<uint32_t>(t.length - minMatch, 63)]++;
      distFreq[t.value >> lowBits]++;
    }
  }
  const Code lit = literalTree ? makeCode(litFreq) : Code{};
  const Code len = makeCode(lenFreq);
  const Code dist = makeCode(distFreq);

  std::vector<uint8_t> out;
  out.reserve(size / 2 + 1024);
  if (literalTree) writeTree(out, lit.lengths);
  writeTree(out, len.lengths);
  writeTree(out, dist.lengths);
  BitWriter w(out);
  for (const Token& t : tokens) {
    if (t.length == 0) {
      w.put(1, 1);
      if (literalTree) {
        w.put(lit.codes[t.value], lit.lengths[t.value]);
      } else {
        w.put(t.value, 8);
      }
      continue;
    }
    w.put(0, 1);
    w.put(t.value & ((1u << lowBits) - 1), lowBits);
    const uint32_t high = t.value >> lowBits;
    w.put(dist.codes[high], dist.lengths[high]);
    const uint32_t l = t.length - minMatch;
    if (l >= 63) {
      w.put(len.codes[63], len.lengths[63]);
      w.put(l - 63, 8);
    } else {
      w.put(len.codes[l], len.lengths[l]);
    }
  }
  w.flush();
  return out;
}

}  // namespace mapengine
