#pragma once
// Shared pieces of the three search index files (ZIP.BIN, Cities.bin, FON.BIN): a read-only file
// whose every read is checked against its size, the little-endian fields, the 24-bit positions in
// 1/10000 degree, and the file names in the search-data folder. The files are outside input: a
// length, offset or count that points past the end stops the reader cleanly, never reads beyond.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "mapcontrol/engine/real6.h"
#include "mapcontrol/engine/shortstr.h"

namespace mapsearch {

using mapengine::ShortStr;

class IndexFile {
 public:
  IndexFile() = default;
  explicit IndexFile(const std::string& path) { open(path); }
  ~IndexFile() { close(); }
  IndexFile(const IndexFile&) = delete;
  IndexFile& operator=(const IndexFile&) = delete;

  bool open(const std::string& path);  // read-only; false when it cannot be opened
  void close();
  bool isOpen() const { return file_ != nullptr; }
  uint64_t size() const { return size_; }
  uint64_t pos() const { return pos_; }
  bool atEnd() const { return pos_ >= size_; }

  // Reads n bytes at pos (then pos + n is the position); false, reading nothing, when they are
  // not all there. Reads go through a read-ahead buffer, so a walk over small records costs one
  // system call per buffer.
  bool readAt(uint64_t pos, void* buf, size_t n);
  bool read(void* buf, size_t n) { return readAt(pos_, buf, n); }

 private:
  static constexpr size_t kBuffer = 32768;
  std::FILE* file_ = nullptr;
  uint64_t size_ = 0;
  uint64_t pos_ = 0;
  std::vector<uint8_t> buf_;
  uint64_t bufStart_ = 0;
  size_t bufLen_ = 0;
};

inline uint16_t le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
inline int16_t les16(const uint8_t* p) { return int16_t(le16(p)); }
inline uint32_t le24(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16; }
inline uint32_t le32(const uint8_t* p) { return le24(p) | uint32_t(p[3]) << 24; }
inline int32_t les32(const uint8_t* p) { return int32_t(le32(p)); }

inline void put16(std::string& out, uint32_t v) {
  out += char(v & 0xFF);
  out += char((v >> 8) & 0xFF);
}
inline void put24(std::string& out, uint32_t v) {
  put16(out, v);
  out += char((v >> 16) & 0xFF);
}
inline void put32(std::string& out, uint32_t v) {
  put16(out, v);
  put16(out, v >> 16);
}

// Largest value of a 24-bit position field.
inline constexpr uint32_t kMaxU24 = 0xFFFFFF;

// A stored west longitude (positive, 1/10000 degree) as signed decimal degrees.
inline double lonOfStored(uint32_t west) { return -double(west) / 10000.0; }
inline double latOfStored(uint32_t lat) { return double(lat) / 10000.0; }
// A stored position in map units (value x 1.5625, rounded; the longitude still positive).
mapengine::MapUnit unitsOfStored(uint32_t v);

// The file name of an index file in the search-data folder (the folder with the path separator
// appended when it is longer than one character and does not end in one).
std::string IndexFilePath(std::string_view fileName);

// A decimal number written with exactly `decimals` decimals through the engine's formatting; the
// engine's coordinate decimals are restored afterwards.
ShortStr DecText(double v, int decimals);

}  // namespace mapsearch
