#pragma once
// Writer of map archives, used by the map-data builder: a ".zpx" file (sorted member index, zip
// local entries, and a central directory so that ordinary zip tools can list and test it), or a
// plain zip archive of the kind the control holds as a resource.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/result.h"

namespace mapengine {

// How a member is written: its method code as the reader computes it (100 stored, 106 to 109 the
// implode variants: +1 for the 8 KB dictionary, +2 for the literal tree).
struct ArchiveMemberInput {
  std::string name;
  std::vector<uint8_t> data;
  int methodCode = 100;
};

enum class ArchiveForm {
  MapArchive,  // ".zpx": member index in front
  PlainZip,    // resource archive: local entries from offset 0
};

// The archive's bytes. Member names are plain names: no "/", "\\", ":" or NUL, not "." or "..".
// Map archives need member names of 1 to 12 characters whose compared prefixes (5 characters, 6
// for names beginning with "Y") differ.
platform::Result<std::vector<uint8_t>> buildArchive(std::vector<ArchiveMemberInput> members, ArchiveForm form);

// "stored", "implode4k", "implode8k", "implode4k-lit", "implode8k-lit" and back; 0 when unknown.
int methodCodeByName(const std::string& name);
const char* methodName(int methodCode);

}  // namespace mapengine
