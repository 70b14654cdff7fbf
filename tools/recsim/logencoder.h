#pragma once
// The unit's own encoders of its log memory: the SiRF logger's packed 16-bit word groups and the
// u-blox logger's 24-byte records.
#include <cstdint>
#include <vector>

#include "tools/recsim/groundtruth.h"
#include "tools/recsim/simcodec.h"

namespace recsim {

enum class SirfGroup { Full, Delta5, Delta10, Delta16 };

struct SirfEncodeOptions {
  // Cycle the change group of each fix through 5-, 10- and 16-bit where the change fits (instead
  // of always the smallest), so every group shape appears.
  bool cycleGroups = false;
  // Put a skip group of each kind (0x2000, 0x6000, 0xA000, 0xE000) between records.
  bool skipGroups = false;
  // Fix field value of record groups (1..3).
  int fixField = 1;
};

struct SirfEncoded {
  Bytes bytes;                        // big-endian words
  std::vector<SirfGroup> groups;      // the group used for each fix
};
SirfEncoded encodeSirfLog(const std::vector<TruthFix>& fixes, const SirfEncodeOptions& options = {});

// One 24-byte record per fix; byte 2 (number within a request) is filled when the record is sent.
// `weekBits10`: store the week as a 10-bit counter instead of the full week.
Bytes encodeUbxRecord(const TruthFix& fix, bool weekBits10 = false);
std::vector<Bytes> encodeUbxLog(const std::vector<TruthFix>& fixes, bool weekBits10 = false);

}  // namespace recsim
