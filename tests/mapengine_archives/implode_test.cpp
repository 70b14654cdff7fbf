#include <gtest/gtest.h>

#include <random>

#include "mapcontrol/engine/implode.h"
#include "mapcontrol/engine/implodeencoder.h"
#include "mapcontrol/engine/implodetrees.h"
#include "testdata.h"

using mapengine::ImplodeDecoder;

namespace {

struct Variant {
  bool dict8k;
  bool literalTree;
};
const Variant kVariants[] = {{false, false}, {true, false}, {false, true}, {true, true}};

// Decodes `stream`, feeding input and taking output in random amounts as the archive reader's
// blocks would. Returns the status of the last call.
ImplodeDecoder::Status decodeChunked(const std::vector<uint8_t>& stream, Variant v, uint32_t size,
                                     std::vector<uint8_t>& out, uint32_t seed) {
  std::mt19937 rng(seed);
  ImplodeDecoder dec;
  dec.init(v.dict8k, v.literalTree, size);
  out.clear();
  size_t pos = 0;       // start of the input not yet taken
  size_t blockEnd = 0;  // end of the current input block
  std::vector<uint8_t> buf;
  for (int guard = 0; guard < 10000000; ++guard) {
    if (pos == blockEnd && blockEnd < stream.size()) {
      blockEnd = std::min(stream.size(), blockEnd + 1 + rng() % 3000);
    }
    const bool last = blockEnd == stream.size();
    buf.resize(1 + rng() % 5000);
    size_t used = 0, made = 0;
    const auto st = dec.decode(stream.data() + pos, blockEnd - pos, used, buf.data(), buf.size(), made, last);
    EXPECT_LE(used, blockEnd - pos);
    EXPECT_LE(made, buf.size());
    pos += used;
    out.insert(out.end(), buf.begin(), buf.begin() + std::ptrdiff_t(made));
    if (st == ImplodeDecoder::Status::Finished || st == ImplodeDecoder::Status::Corrupt) return st;
    if (st == ImplodeDecoder::Status::NeedInput) {
      EXPECT_EQ(pos, blockEnd);
    }
  }
  ADD_FAILURE() << "decoder made no progress";
  return ImplodeDecoder::Status::Corrupt;
}

}  // namespace

TEST(ImplodeCodes, PublishedExampleOfEightCodes) {
  // Bit lengths (3,3,3,3,3,2,4,4) give these codes, least significant bit read first.
  const std::vector<uint8_t> lengths = {3, 3, 3, 3, 3, 2, 4, 4};
  std::vector<uint16_t> codes(8);
  ASSERT_TRUE(mapengine::implodeAssignCodes(lengths, codes));
  EXPECT_EQ(codes, (std::vector<uint16_t>{0b101, 0b001, 0b110, 0b010, 0b100, 0b11, 0b1000, 0b0000}));
}

TEST(ImplodeCodes, LengthsThatOverfillTheCodeSpaceAreRefused) {
  std::vector<uint16_t> codes(3);
  EXPECT_FALSE(mapengine::implodeAssignCodes(std::vector<uint8_t>{1, 1, 1}, codes));
  EXPECT_FALSE(mapengine::implodeAssignCodes(std::vector<uint8_t>{0, 1, 1}, codes));
}

TEST(ImplodeRoundTrip, EveryVariantInRandomInputAndOutputChunks) {
  for (const auto& sample : testdata::samples()) {
    for (const Variant v : kVariants) {
      SCOPED_TRACE(sample.label + (v.dict8k ? " 8k" : " 4k") + (v.literalTree ? " lit" : ""));
      const auto stream = mapengine::implodeEncode(sample.bytes, v.dict8k, v.literalTree);
      for (uint32_t seed : {1u, 2u}) {
        std::vector<uint8_t> out;
        EXPECT_EQ(decodeChunked(stream, v, uint32_t(sample.bytes.size()), out, seed),
                  ImplodeDecoder::Status::Finished);
        EXPECT_TRUE(out == sample.bytes);
      }
    }
  }
}

TEST(ImplodeRoundTrip, FarRepeatsAreCheaperWithTheLargerDictionary) {
  const auto far = testdata::samples()[5].bytes;
  EXPECT_LT(mapengine::implodeEncode(far, true, true).size() * 2, mapengine::implodeEncode(far, false, true).size());
}

TEST(ImplodeDecoderLimits, StopsAtTheUncompressedSizeWhatEverFollows) {
  const auto data = testdata::textBytes(20000, 7);
  for (const Variant v : kVariants) {
    auto stream = mapengine::implodeEncode(data, v.dict8k, v.literalTree);
    // Trailing bytes would decode into further literals and matches.
    stream.insert(stream.end(), 64, 0xFF);
    std::vector<uint8_t> out;
    EXPECT_EQ(decodeChunked(stream, v, uint32_t(data.size()), out, 3), ImplodeDecoder::Status::Finished);
    EXPECT_TRUE(out == data);
    // A smaller declared size stops exactly there, even inside a match.
    EXPECT_EQ(decodeChunked(stream, v, 12345, out, 4), ImplodeDecoder::Status::Finished);
    EXPECT_EQ(out.size(), 12345u);
    EXPECT_TRUE(std::equal(out.begin(), out.end(), data.begin()));
  }
}

TEST(ImplodeDecoderLimits, DamagedStreamsAreReportedCorrupt) {
  const auto data = testdata::textBytes(30000, 9);
  const auto good = mapengine::implodeEncode(data, true, true);
  std::vector<uint8_t> out;
  struct Case {
    const char* label;
    std::vector<uint8_t> stream;
  };
  std::vector<Case> cases;
  cases.push_back({"truncated", std::vector<uint8_t>(good.begin(), good.begin() + std::ptrdiff_t(good.size() / 2))});
  cases.push_back({"ends inside the trees", std::vector<uint8_t>(good.begin(), good.begin() + 20)});
  cases.push_back({"empty", {}});
  auto shortTree = good;
  shortTree[0] = 0;  // the literal tree describes one run of at most 16 codes, not 256
  cases.push_back({"tree of too few codes", shortTree});
  auto overfull = std::vector<uint8_t>{0, 0xF0, 0, 0xF0, 0, 0xF0};  // 16 codes of one bit
  cases.push_back({"overfull tree", overfull});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(decodeChunked(c.stream, {true, true}, uint32_t(data.size()), out, 5), ImplodeDecoder::Status::Corrupt);
  }
}
