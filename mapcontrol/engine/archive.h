#pragma once
// Reader of the map archives: a ".zpx" file (a sorted member index in front of zip local entries)
// or a zip archive held in memory as a resource of the control. One member is open at a time; its
// bytes are delivered in the amounts asked for, decoded block by block, stored or imploded, and
// checked against the CRC-32 of the entry.
#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "mapcontrol/engine/archiveindexcache.h"
#include "mapcontrol/engine/implode.h"
#include "platform/core/result.h"

namespace mapengine {

// The open member. The method code is the zip method plus the dictionary and tree flags plus 100:
// 100 and 101 are stored members, 106 to 109 the four variants of imploded ones.
struct MemberState {
  uint16_t methodCode = 0;
  std::string name;  // as in the local header, at most 80 characters kept
  int32_t compressedSize = 0;
  int32_t uncompressedSize = 0;
  uint32_t crc = 0;
};

// Zip local file header fields, as the archive writer writes them and the reader reads them.
inline constexpr uint32_t kLocalHeaderSignature = 0x04034B50;
inline constexpr int kLocalHeaderSize = 30;
inline constexpr int kIndexEntrySize = 17;  // name as a short string of capacity 12, int32 offset
inline constexpr int kIndexNameCapacity = 12;

// Characters of a member name that the index compares: 6 for names beginning with "Y", else 5.
inline size_t indexKeyLength(std::string_view name) { return (!name.empty() && name[0] == 'Y') ? 6 : 5; }

class ArchiveReader {
 public:
  static constexpr size_t kBlockSize = 40960;

  // `allocateNow` false: the buffers wait for allocate() (the engine's reader gets them when the
  // archive unit starts).
  explicit ArchiveReader(ArchiveIndexCache& cache, bool allocateNow = true);
  ~ArchiveReader();
  ArchiveReader(const ArchiveReader&) = delete;
  ArchiveReader& operator=(const ArchiveReader&) = delete;

  // Opens `memberName` of the ".zpx" archive at `archivePath` and positions at its data. A member
  // that is missing, damaged or of a method that cannot be read fails the open.
  platform::Status openArchiveMember(const std::filesystem::path& archivePath, std::string_view memberName);

  // Opens the first readable member of a zip archive held in memory; `bytes` must outlive the
  // member.
  platform::Status openResourceMember(std::span<const uint8_t> bytes);

  // Delivers up to `len` bytes of the open member; fewer mark its end or a failure (see failed()).
  size_t readMember(uint8_t* buf, size_t len);

  bool isOpen() const { return open_; }
  bool finished() const { return finished_ && outPos_ == outLen_; }
  bool failed() const { return !status_.ok(); }
  const platform::Status& status() const { return status_; }
  const MemberState& member() const { return member_; }
  void close();  // CloseArchive

  // The block buffers and the decoder work area; an open fails while they are released.
  void allocate();
  void release();
  bool allocated() const { return decoder_ != nullptr; }

 private:
  platform::Status fail(std::string message);
  bool readAt(uint64_t pos, uint8_t* buf, size_t n);
  size_t readSome(uint8_t* buf, size_t n);
  platform::Status readLocalHeader(uint64_t pos, bool& supported, uint64_t& next);
  platform::Status centralDirectorySizes(uint64_t localPos, uint32_t& crc, uint32_t& csize, uint32_t& usize);
  uint64_t sourceSize();
  platform::Status startMember();
  void decodeNextBlock();

  ArchiveIndexCache& cache_;
  std::FILE* file_ = nullptr;
  std::span<const uint8_t> memory_;
  uint64_t memoryPos_ = 0;
  uint64_t dataPos_ = 0;

  MemberState member_;
  bool open_ = false;
  platform::Status status_;

  std::unique_ptr<ImplodeDecoder> decoder_;
  std::unique_ptr<std::array<uint8_t, kBlockSize>> in_;
  std::unique_ptr<std::array<uint8_t, kBlockSize>> out_;
  size_t inPos_ = 0, inLen_ = 0, outPos_ = 0, outLen_ = 0;
  uint32_t consumed_ = 0;
  uint32_t produced_ = 0;
  bool lastBlock_ = false;
  bool finished_ = false;
  uint32_t crc_ = 0;
};

}  // namespace mapengine
