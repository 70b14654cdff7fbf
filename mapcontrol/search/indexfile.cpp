/*
 * Serves reads of a file through one 32 KB window and holds small helpers for stored positions,
 * index file paths and decimal text. open notes the size once; readAt tests a request against that
 * size, reloads the window when the bytes are not all inside it, and copies from there.
 */
#include "mapcontrol/search/indexfile.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "mapcontrol/engine/engine.h"
#include "mapcontrol/engine/mapconfig.h"
#include "mapcontrol/engine/textutil.h"

namespace mapsearch {

bool IndexFile::open(const std::string& path) {
  close();
  file_ = std::fopen(path.c_str(), "rb");
  if (!file_) return false;
  if (fseeko(file_, 0, SEEK_END) != 0) {
    close();
    return false;
  }
  const off_t end = ftello(file_);
  size_ = end > 0 ? uint64_t(end) : 0;
  pos_ = 0;
  return true;
}

void IndexFile::close() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
  size_ = pos_ = 0;
  bufStart_ = 0;
  bufLen_ = 0;
}

bool IndexFile::readAt(uint64_t pos, void* buf, size_t n) {
  // Subtracting after the pos test avoids the sum pos + n, which could wrap for a huge offset.
  if (!file_ || pos > size_ || size_ - pos < n) return false;
  if (n == 0) {
    pos_ = pos;
    return true;
  }
  if (pos < bufStart_ || pos + n > bufStart_ + bufLen_) {
    // A request larger than the window goes straight to the caller and leaves the window as it
    // was.
    if (n > kBuffer) {
      if (fseeko(file_, off_t(pos), SEEK_SET) != 0 || std::fread(buf, 1, n, file_) != n) return false;
      pos_ = pos + n;
      return true;
    }
    buf_.resize(kBuffer);
    // Emptied before the seek, so a failed seek cannot leave old bytes counted as valid.
    bufLen_ = 0;
    if (fseeko(file_, off_t(pos), SEEK_SET) != 0) return false;
    bufStart_ = pos;
    bufLen_ = std::fread(buf_.data(), 1, size_t(std::min<uint64_t>(kBuffer, size_ - pos)), file_);
    if (bufLen_ < n) return false;
  }
  std::memcpy(buf, buf_.data() + (pos - bufStart_), n);
  pos_ = pos + n;
  return true;
}

// For example 1210000 gives 1890625, and 8 gives 12.5, which rounds up to 13.
mapengine::MapUnit unitsOfStored(uint32_t v) { return mapengine::MapUnit(std::lround(double(v) * 1.5625)); }

std::string IndexFilePath(std::string_view fileName) {
  std::string folder = mapengine::mapSettings().Path_data3;
  if (folder.size() > 1 && folder.back() != mapengine::kPathSep) folder += mapengine::kPathSep;
  return folder + std::string(fileName);
}

ShortStr DecText(double v, int decimals) {
  auto& coord = mapengine::engine().coord;
  const int16_t saved = coord.CoordDecimals;
  coord.CoordDecimals = int16_t(decimals);
  ShortStr s = mapengine::RealToDecStr(v);
  coord.CoordDecimals = saved;
  return s;
}

}  // namespace mapsearch
