#include "mapcontrol/engine/archivewriter.h"

#include <algorithm>

#include "mapcontrol/engine/archive.h"
#include "mapcontrol/engine/crc32.h"
#include "mapcontrol/engine/implodeencoder.h"

namespace mapengine {
namespace {

void put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}
void put32(std::vector<uint8_t>& out, uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

// Members carry one fixed time stamp so that the builder's output depends on its input only.
constexpr uint16_t kDosTime = 0;                                // 00:00:00
constexpr uint16_t kDosDate = (2000 - 1980) << 9 | 1 << 5 | 1;  // 2000-01-01

struct Written {
  std::string name;
  uint16_t flags, method, version;
  uint32_t crc, csize, usize, offset;
};

// The fields a member's local header and its central directory entry share, in the same order:
// version needed, flags, method, time, date, CRC, sizes and name length.
void putEntryFields(std::vector<uint8_t>& out, const Written& w) {
  put16(out, w.version);
  put16(out, w.flags);
  put16(out, w.method);
  put16(out, kDosTime);
  put16(out, kDosDate);
  put32(out, w.crc);
  put32(out, w.csize);
  put32(out, w.usize);
  put16(out, uint32_t(w.name.size()));
}

}  // namespace

int methodCodeByName(const std::string& name) {
  if (name == "stored") return 100;
  if (name == "implode4k") return 106;
  if (name == "implode8k") return 107;
  if (name == "implode4k-lit") return 108;
  if (name == "implode8k-lit") return 109;
  return 0;
}

const char* methodName(int methodCode) {
  switch (methodCode) {
    case 100: return "stored";
    case 106: return "implode4k";
    case 107: return "implode8k";
    case 108: return "implode4k-lit";
    case 109: return "implode8k-lit";
    default: return "unknown";
  }
}

platform::Result<std::vector<uint8_t>> buildArchive(std::vector<ArchiveMemberInput> members, ArchiveForm form) {
  for (const auto& m : members) {
    if (m.methodCode != 100 && (m.methodCode < 106 || m.methodCode > 109)) {
      return platform::Error{"member " + m.name + ": unknown method code " + std::to_string(m.methodCode)};
    }
    if (m.data.size() > 0x7FFFFFFFu) return platform::Error{"member " + m.name + " is larger than 2 GB"};
    if (m.name.empty() || m.name.size() > 0xFFFF) return platform::Error{"member name of bad length"};
    // A member is a map file's name, never a path: a name with a folder in it would be written by
    // an unpacking zip tool outside the folder it unpacks into.
    if (m.name.find_first_of("/\\") != std::string::npos || m.name == "." || m.name == ".." ||
        m.name.find('\0') != std::string::npos || m.name.find(':') != std::string::npos) {
      return platform::Error{"member name " + m.name + " is a path; a member name has no folder in it"};
    }
  }
  if (form == ArchiveForm::MapArchive) {
    if (members.size() > 0x7FFF) return platform::Error{"more than 32767 members"};
    for (const auto& m : members) {
      if (m.name.size() > size_t(kIndexNameCapacity)) {
        return platform::Error{"member name " + m.name + " is longer than 12 characters"};
      }
    }
    // The index is searched by name prefix, so it is sorted by name and no two prefixes may match.
    std::stable_sort(members.begin(), members.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    for (size_t i = 0; i < members.size(); ++i) {
      for (size_t j = i + 1; j < members.size(); ++j) {
        const auto& a = members[i].name;
        const auto& b = members[j].name;
        const size_t ka = indexKeyLength(a), kb = indexKeyLength(b);
        if (a.substr(0, ka) == b.substr(0, ka) || a.substr(0, kb) == b.substr(0, kb)) {
          return platform::Error{"members " + a + " and " + b + " share their index prefix"};
        }
      }
    }
  }

  std::vector<uint8_t> out;
  const size_t indexBytes = form == ArchiveForm::MapArchive ? 2 + members.size() * kIndexEntrySize : 0;
  out.resize(indexBytes);
  std::vector<Written> written;
  for (const auto& m : members) {
    const bool implode = m.methodCode >= 106;
    const int variant = m.methodCode - 106;
    std::vector<uint8_t> packed = implode ? implodeEncode(m.data, variant & 1, variant & 2) : std::vector<uint8_t>{};
    const std::vector<uint8_t>& body = implode ? packed : m.data;
    if (out.size() + body.size() > 0xFFFF0000u) return platform::Error{"the archive would exceed 4 GB"};
    Written w{m.name,
              uint16_t(implode ? (variant & 3) << 1 : 0),
              uint16_t(implode ? 6 : 0),
              uint16_t(10),
              crc32Of(m.data),
              uint32_t(body.size()),
              uint32_t(m.data.size()),
              uint32_t(out.size())};
    put32(out, kLocalHeaderSignature);
    putEntryFields(out, w);
    put16(out, 0);
    out.insert(out.end(), w.name.begin(), w.name.end());
    out.insert(out.end(), body.begin(), body.end());
    written.push_back(std::move(w));
  }
  if (form == ArchiveForm::MapArchive) {
    out[0] = uint8_t(members.size());
    out[1] = uint8_t(members.size() >> 8);
    for (size_t i = 0; i < written.size(); ++i) {
      uint8_t* e = out.data() + 2 + i * kIndexEntrySize;
      e[0] = uint8_t(written[i].name.size());
      std::copy(written[i].name.begin(), written[i].name.end(), e + 1);
      const uint32_t rel = written[i].offset - uint32_t(indexBytes);
      for (int k = 0; k < 4; ++k) e[13 + k] = uint8_t(rel >> (8 * k));
    }
  }
  // Central directory with offsets from the start of the file, so that zip tools find every
  // member without treating the index as stray bytes.
  const uint32_t cdStart = uint32_t(out.size());
  for (const auto& w : written) {
    put32(out, 0x02014B50);
    put16(out, 20);  // made by: 2.0, MS-DOS attributes
    putEntryFields(out, w);
    put16(out, 0);  // extra
    put16(out, 0);  // comment
    put16(out, 0);  // disk
    put16(out, 0);  // internal attributes
    put32(out, 0);  // external attributes
    put32(out, w.offset);
    out.insert(out.end(), w.name.begin(), w.name.end());
  }
  const uint32_t cdSize = uint32_t(out.size()) - cdStart;
  put32(out, 0x06054B50);
  put16(out, 0);
  put16(out, 0);
  put16(out, uint32_t(std::min<size_t>(written.size(), 0xFFFF)));
  put16(out, uint32_t(std::min<size_t>(written.size(), 0xFFFF)));
  put32(out, cdSize);
  put32(out, cdStart);
  put16(out, 0);
  return out;
}

}  // namespace mapengine
