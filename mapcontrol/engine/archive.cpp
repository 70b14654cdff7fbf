/*
 * Reads one member at a time from a zip-style archive, either a disk file that begins with its own
 * member index or a block of memory without one. Both open calls go through readLocalHeader, which
 * fills member_ and locates the data, and then startMember, which resets the counters. After that
 * readMember hands out decoded bytes and calls decodeNextBlock whenever the output block is used
 * up. The buffers must be allocated before an open. A set file_ selects the disk source; otherwise
 * reads come from memory_. Errors go through fail, which records the status and closes the source.
 */
#include "mapcontrol/engine/archive.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "mapcontrol/engine/crc32.h"

namespace mapengine {
namespace {

uint16_t le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
// Each byte is widened before its shift, because a top byte of 0x80 or more shifted by 24 would
// not fit a signed int.
uint32_t le32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// The first byte holds the length, capped so that a damaged one cannot run past the name field.
// The view points into the entry and lasts only as long as the index does.
std::string_view indexName(const uint8_t* entry) {
  const size_t len = std::min<size_t>(entry[0], kIndexNameCapacity);
  return std::string_view(reinterpret_cast<const char*>(entry + 1), len);
}

}  // namespace

ArchiveReader::ArchiveReader(ArchiveIndexCache& cache, bool allocateNow) : cache_(cache) {
  if (allocateNow) allocate();
}

ArchiveReader::~ArchiveReader() { close(); }

void ArchiveReader::allocate() {
  if (allocated()) return;
  decoder_ = std::make_unique<ImplodeDecoder>();
  in_ = std::make_unique<std::array<uint8_t, kBlockSize>>();
  out_ = std::make_unique<std::array<uint8_t, kBlockSize>>();
}

// Unlike close, this also drops the decoder and blocks, so allocate must run again before the next
// open.
void ArchiveReader::release() {
  close();
  decoder_.reset();
  in_.reset();
  out_.reset();
  inPos_ = inLen_ = outPos_ = outLen_ = 0;
}

// Leaves member_ and status_ alone, so the outcome of the last member can still be asked for
// afterwards.
void ArchiveReader::close() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
  memory_ = {};
  open_ = false;
}

// Zeroes the uncompressed size so that a failed member shows no length. The source is closed on
// return, so callers must stop at once.
platform::Status ArchiveReader::fail(std::string message) {
  status_ = platform::Status::failure(std::move(message));
  member_.uncompressedSize = 0;
  close();
  return status_;
}

bool ArchiveReader::readAt(uint64_t pos, uint8_t* buf, size_t n) {
  if (file_) {
    if (fseeko(file_, off_t(pos), SEEK_SET) != 0) return false;
    return std::fread(buf, 1, n, file_) == n;
  }
  // Testing pos first keeps the subtraction from wrapping below zero.
  if (pos > memory_.size() || memory_.size() - pos < n) return false;
  std::memcpy(buf, memory_.data() + pos, n);
  memoryPos_ = pos + n;
  return true;
}

// Continues from the current position and may return fewer bytes than asked; the caller compares
// the count.
size_t ArchiveReader::readSome(uint8_t* buf, size_t n) {
  if (file_) return std::fread(buf, 1, n, file_);
  const size_t have = memoryPos_ < memory_.size() ? size_t(memory_.size() - memoryPos_) : 0;
  n = std::min(n, have);
  std::memcpy(buf, memory_.data() + memoryPos_, n);
  memoryPos_ += n;
  return n;
}

// Reports errors by its return value and leaves closing to the caller. An unsupported method is
// not an error here: supported is false and next still tells where the following header starts.
platform::Status ArchiveReader::readLocalHeader(uint64_t pos, bool& supported, uint64_t& next) {
  uint8_t h[kLocalHeaderSize];
  if (!readAt(pos, h, sizeof h)) return platform::Status::failure("the archive ends inside a member header");
  if (le32(h) != kLocalHeaderSignature) return platform::Status::failure("no member header where one should start");
  const uint16_t flags = le16(h + 6);
  const uint16_t method = le16(h + 8);
  // Packs the method and flag bits 1 and 2 into one code: method 6 with both bits set gives 6 + 3
  // + 100 = 109.
  member_.methodCode = uint16_t(method + ((flags >> 1) & 3) + 100);
  uint32_t crc = le32(h + 14);
  uint32_t csize = le32(h + 18);
  uint32_t usize = le32(h + 22);
  const uint16_t nameLen = le16(h + 26);
  const uint16_t extraLen = le16(h + 28);
  // Flag bit 3: the CRC and sizes follow the data (a data descriptor) and the header holds zeros,
  // so they are taken from the member's entry in the central directory. Without one the member
  // cannot be read: its data would otherwise read as empty.
  if (flags & 8) {
    if (auto s = centralDirectorySizes(pos, crc, csize, usize); !s) return s;
  }
  member_.crc = crc;
  // Checked after the central directory lookup, so sizes from either place are covered before they
  // are narrowed to int32_t.
  if (csize > 0x7FFFFFFFu || usize > 0x7FFFFFFFu) {
    return platform::Status::failure("member sizes out of range");
  }
  member_.compressedSize = int32_t(csize);
  member_.uncompressedSize = int32_t(usize);
  std::string name(nameLen, '\0');
  if (nameLen && !readAt(pos + kLocalHeaderSize, reinterpret_cast<uint8_t*>(name.data()), nameLen)) {
    return platform::Status::failure("the archive ends inside a member name");
  }
  if (name.size() > 80) name.resize(80);
  member_.name = std::move(name);
  // Uses the full name length from the header, not the shortened name, or the data would be sought
  // too early.
  dataPos_ = pos + kLocalHeaderSize + nameLen + extraLen;
  next = dataPos_ + csize;
  if (flags & 8) {
    // The next header follows the descriptor: CRC and sizes, with or without its signature.
    uint8_t sig[4];
    next += (readAt(next, sig, 4) && le32(sig) == 0x08074B50) ? 16 : 12;
  }
  // Only the methods that are really stored (0) or imploded (6); the flag bits alone could turn
  // another method's number into one of these codes.
  const uint16_t code = member_.methodCode;
  // Method 8 with both flag bits clear also gives 108, which is why the method itself is tested
  // too.
  supported = (method == 0 && (code == 100 || code == 101)) || (method == 6 && code >= 106 && code <= 109);
  if (supported && method == 0 && csize != usize) {
    return platform::Status::failure("stored member whose sizes differ");
  }
  return {};
}

// Puts the file position back after measuring, so a read in progress is not disturbed.
uint64_t ArchiveReader::sourceSize() {
  if (!file_) return memory_.size();
  const off_t here = ftello(file_);
  if (fseeko(file_, 0, SEEK_END) != 0) return 0;
  const off_t end = ftello(file_);
  if (here >= 0) fseeko(file_, here, SEEK_SET);
  return end < 0 ? 0 : uint64_t(end);
}

// Finds the end record, steps back over the directory it describes, and looks for the entry whose
// local header offset matches localPos. The three outputs are written only on a match.
platform::Status ArchiveReader::centralDirectorySizes(uint64_t localPos, uint32_t& crc, uint32_t& csize,
                                                      uint32_t& usize) {
  const auto refuse = [](const std::string& why) {
    return platform::Status::failure("a member whose sizes follow its data (a data descriptor) " + why);
  };
  // The end record: its signature within the last 22 + 65535 bytes (its comment may fill them).
  const uint64_t size = sourceSize();
  if (size < 22) return refuse("has no central directory to take them from");
  const uint64_t tail = std::min<uint64_t>(size, 22 + 0xFFFF);
  std::vector<uint8_t> end(size_t(tail), 0);
  if (!readAt(size - tail, end.data(), end.size())) return refuse("has no readable central directory");
  // Starts one too high because the loop condition decrements before the body runs: with a 22-byte
  // tail, at is 1 here and 0 in the first pass. Searching backwards finds the record nearest the
  // end.
  size_t at = end.size() - 22 + 1;
  bool found = false;
  while (at-- > 0) {
    if (le32(end.data() + at) == 0x06054B50) {
      found = true;
      break;
    }
  }
  if (!found) return refuse("has no central directory to take them from");
  const uint64_t endPos = size - tail + at;
  const uint32_t cdSize = le32(end.data() + at + 12);
  const uint32_t cdOffset = le32(end.data() + at + 16);
  if (cdSize > endPos) return refuse("has a damaged central directory");
  // Bytes in front of the zip data (as the member index of a map archive, when the writer did not
  // count it) shift every offset alike.
  const uint64_t cdStart = endPos - cdSize;
  // With the directory found at 1200 but recorded at 1000, the shift is 200, and an entry with
  // offset 0 belongs to the header at 200. Signed, since the difference may be negative.
  const int64_t shift = int64_t(cdStart) - int64_t(cdOffset);
  std::vector<uint8_t> cd(cdSize);
  if (cdSize && !readAt(cdStart, cd.data(), cd.size())) return refuse("has a damaged central directory");
  for (size_t p = 0; p + 46 <= cd.size();) {
    const uint8_t* e = cd.data() + p;
    if (le32(e) != 0x02014B50) break;
    const size_t entryLen = 46 + size_t(le16(e + 28)) + le16(e + 30) + le16(e + 32);
    if (int64_t(le32(e + 42)) + shift == int64_t(localPos)) {
      crc = le32(e + 16);
      csize = le32(e + 20);
      usize = le32(e + 24);
      return {};
    }
    p += entryLen;
  }
  return refuse("has no entry in the central directory");
}

// Needs member_ and dataPos_ from readLocalHeader. The seek is required because header, descriptor
// and directory reads have moved the file position.
platform::Status ArchiveReader::startMember() {
  if (file_ && fseeko(file_, off_t(dataPos_), SEEK_SET) != 0) return fail("cannot seek to the member data");
  memoryPos_ = dataPos_;
  inPos_ = inLen_ = outPos_ = outLen_ = 0;
  consumed_ = produced_ = 0;
  lastBlock_ = false;
  finished_ = false;
  crc_ = 0;
  const uint16_t code = member_.methodCode;
  if (code >= 106) {
    // The two low bits of the variant choose the decoder's settings: code 107 gives 1 and false,
    // code 108 gives 0 and true.
    const int variant = code - 106;
    decoder_->init(variant & 1, (variant & 2) != 0, uint32_t(member_.uncompressedSize));
  }
  open_ = true;
  return {};
}

platform::Status ArchiveReader::openArchiveMember(const std::filesystem::path& archivePath,
                                                  std::string_view memberName) {
  close();
  status_ = {};
  member_ = MemberState{};
  if (!allocated()) return fail("the archive reader is not started");
  // An empty name would compare equal to every entry's empty prefix.
  if (memberName.empty()) return fail("no member name given for " + archivePath.string());
  // A cached index answers a lookup without opening the file: a view walk tries many members that
  // an archive does not hold.
  ArchiveIndexKey key;
  if (!archiveIndexKey(archivePath, key)) return fail("cannot open the map archive " + archivePath.string());
  const ArchiveIndexCache::Entry* entry = cache_.find(key);
  if (!entry) {
    file_ = std::fopen(archivePath.c_str(), "rb");
    if (!file_) return fail("cannot open the map archive " + archivePath.string());
    uint8_t c[2];
    if (!readAt(0, c, 2)) return fail("the map archive has no member index");
    const int16_t count = int16_t(le16(c));
    if (count < 0) return fail("the map archive's member count is negative");
    std::vector<uint8_t> index(size_t(count) * kIndexEntrySize);
    if (!index.empty() && !readAt(2, index.data(), index.size())) {
      return fail("the map archive ends inside its member index");
    }
    entry = cache_.add(std::move(key), count, std::move(index));
  }
  const int16_t count = entry->count;
  // Only this leading part of the name is compared, and entries are cut to the same length, so an
  // entry matches when it begins with it.
  const std::string wanted(memberName.substr(0, indexKeyLength(memberName)));
  const uint8_t* found = nullptr;
  // Binary search with positions counted from 1; it relies on the index being sorted by name. With
  // five entries the first probe is the third, and an empty index skips the loop.
  int lo = 1, hi = count;
  while (lo <= hi) {
    const int mid = (lo + hi) / 2;
    const uint8_t* e = entry->index.data() + size_t(mid - 1) * kIndexEntrySize;
    const std::string_view name = indexName(e);
    const std::string_view key5 = name.substr(0, wanted.size());
    const int cmp = key5.compare(wanted);
    if (cmp < 0) {
      lo = mid + 1;
    } else if (cmp > 0) {
      hi = mid - 1;
    } else {
      found = e;
      break;
    }
  }
  if (!found) return fail("no member " + std::string(memberName) + " in " + archivePath.string());
  // Still closed when the index came from the cache.
  if (!file_) {
    file_ = std::fopen(archivePath.c_str(), "rb");
    if (!file_) return fail("cannot open the map archive " + archivePath.string());
  }
  const int32_t offset = int32_t(le32(found + 13));
  if (offset < 0) return fail("negative member offset in the index of " + archivePath.string());
  // Index offsets count from the first member header, which follows the two-byte count and the
  // entries.
  const uint64_t dataStart = 2 + uint64_t(count) * kIndexEntrySize;
  uint8_t sig[4];
  if (!readAt(dataStart, sig, 4) || le32(sig) != kLocalHeaderSignature) {
    return fail("the members of " + archivePath.string() + " do not start after the index");
  }
  bool supported = false;
  uint64_t next = 0;
  if (auto s = readLocalHeader(dataStart + uint64_t(offset), supported, next); !s) {
    return fail(s.message() + " (" + std::string(memberName) + ")");
  }
  // The named member or nothing: another member's data never stands in for it.
  if (!supported) {
    return fail("member " + std::string(memberName) + " uses a method that cannot be read (" +
                std::to_string(member_.methodCode) + ")");
  }
  return startMember();
}

// Takes the first member with a supported method, whatever its name. The bytes are viewed, not
// copied, so they must outlive the reading.
platform::Status ArchiveReader::openResourceMember(std::span<const uint8_t> bytes) {
  close();
  status_ = {};
  member_ = MemberState{};
  if (!allocated()) return fail("the archive reader is not started");
  if (bytes.empty()) return fail("the map resource is missing");
  memory_ = bytes;
  uint64_t pos = 0;
  for (;;) {
    bool supported = false;
    uint64_t next = 0;
    if (auto s = readLocalHeader(pos, supported, next); !s) {
      return fail(pos == 0 ? s.message() : "no readable member in the map resource");
    }
    if (supported) break;
    pos = next;
  }
  return startMember();
}

// Refills the input block once it is used up, then produces at most one block of output. An empty
// member reads nothing and sets lastBlock_ straight away.
void ArchiveReader::decodeNextBlock() {
  const uint32_t csize = uint32_t(member_.compressedSize);
  const uint32_t usize = uint32_t(member_.uncompressedSize);
  if (inPos_ == inLen_ && !lastBlock_) {
    const size_t want = std::min<size_t>(kBlockSize, csize - consumed_);
    const size_t got = want ? readSome(in_->data(), want) : 0;
    if (got != want) {
      fail("read failure inside member " + member_.name);
      return;
    }
    consumed_ += uint32_t(got);
    inPos_ = 0;
    inLen_ = got;
    lastBlock_ = consumed_ == csize;
  }
  outPos_ = 0;
  outLen_ = 0;
  if (member_.methodCode < 106) {
    // Stored data is copied as it is; readLocalHeader has already insisted that both sizes agree.
    const size_t n = std::min<size_t>(inLen_ - inPos_, usize - produced_);
    std::memcpy(out_->data(), in_->data() + inPos_, n);
    inPos_ += n;
    outLen_ = n;
    if (lastBlock_ && inPos_ == inLen_) finished_ = true;
  } else {
    size_t used = 0, made = 0;
    const auto st = decoder_->decode(in_->data() + inPos_, inLen_ - inPos_, used, out_->data(), kBlockSize,
                                     made, lastBlock_);
    inPos_ += used;
    outLen_ = made;
    if (st == ImplodeDecoder::Status::Corrupt) {
      fail("member " + member_.name + " is damaged: " + decoder_->failure());
      return;
    }
    if (st == ImplodeDecoder::Status::Finished) finished_ = true;
  }
  produced_ += uint32_t(outLen_);
  crc_ = crc32Update(crc_, out_->data(), outLen_);
  // The check has to wait for the end of the member. A mismatch withholds the final block, but
  // earlier blocks may already be with the caller, who must look at the status after reading.
  if (finished_ && (produced_ != usize || crc_ != member_.crc)) {
    fail("member " + member_.name + " is damaged: its CRC-32 does not match");
  }
}

// Any request size works, since leftover output waits at outPos_ for the next call. A short count
// means the member ended or failed.
size_t ArchiveReader::readMember(uint8_t* buf, size_t len) {
  size_t got = 0;
  while (got < len && !failed()) {
    if (outPos_ < outLen_) {
      const size_t n = std::min(outLen_ - outPos_, len - got);
      std::memcpy(buf + got, out_->data() + outPos_, n);
      outPos_ += n;
      got += n;
      continue;
    }
    if (!open_ || finished_) break;
    decodeNextBlock();
  }
  return got;
}

}  // namespace mapengine
