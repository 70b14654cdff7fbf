#include "mapcontrol/engine/vjkloader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "mapcontrol/engine/engine.h"
#include "mapcontrol/engine/mapfiles.h"
#include "mapcontrol/engine/streetnames.h"
#include "mapcontrol/engine/textutil.h"

namespace mapengine {
namespace {

constexpr size_t kSkipPiece = 100;

// Pair sizes and count limits of polyline kinds 12..15.
constexpr int kPairSize[4] = {8, 4, 2, 2};
constexpr int kCountLimit[4] = {2000, 3300, 3300, 3300};

bool isRouteWordCode(uint8_t c) { return (c >= 15 && c <= 20) || c == 27; }

// Stream values are arbitrary: spans and id offsets wrap instead of overflowing.
int32_t wrapSub(int32_t a, int32_t b) { return int32_t(uint32_t(a) - uint32_t(b)); }
int32_t wrapAdd(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }

}  // namespace

VjkLoader::VjkLoader(Engine& engine, MapFiles& files)
    : engine_(engine), files_(files), reader_(cache_, false), buffer_(new uint8_t[kBufferSize]) {
  collectLabels_ = true;
}

VjkLoader::~VjkLoader() { closeSource(); }

void VjkLoader::reset() {
  closeSource();
  cache_.clear();
  MapLoadError = 0;
  LoadFailure.clear();
  RouteLabelsOn = true;
  RequiredYVersion = 401;
  resources = nullptr;
  featureClass = nullptr;
  bufPos_ = bufLen_ = 0;
  remaining_ = 0;
  version_ = 131;
  base_ = {};
  nameBase_ = 0;
  blockTag_ = {};
  scaled_ = false;
  haveExtent_ = false;
  extent_ = {};
  collectLabels_ = true;
  pendingRoute_ = false;
  code29_ = false;
  style_ = 1;
  std::vector<RouteLabel>().swap(routeLabels_);
  std::vector<uint8_t>().swap(steps_);
}

VjkLoader& vjkLoader() { return engine().loader(); }

void FreeArchiveIndexes() { vjkLoader().indexCache().clear(); }

void GrowStart(Engine& e) {
  TraceLine("I.g");
  e.loader().archiveReader().allocate();
  e.loader().indexCache().clear();
}

void GrowStop(Engine& e) {
  VjkLoader& l = e.loader();
  l.archiveReader().close();
  l.archiveReader().release();
  FreeArchiveIndexes();
  TraceLine("f.g");
}

void VjkLoader::closeSource() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
  if (viaReader_) reader_.close();
  viaReader_ = false;
}

// ---------------------------------------------------------------- stream reading

size_t VjkLoader::fill() {
  const size_t want = size_t(std::min<uint64_t>(kBufferSize - 1, remaining_));
  size_t got = 0;
  if (viaReader_) {
    got = reader_.readMember(buffer_.get(), want);
  } else if (file_) {
    got = std::fread(buffer_.get(), 1, want, file_);
  }
  bufPos_ = 0;
  bufLen_ = got;
  return got;
}

bool VjkLoader::read(void* dst, size_t n) {
  const uint64_t buffered = bufLen_ - bufPos_;
  if (buffered + remaining_ < n) {
    engine_.IoError = true;  // the normal end of a stream without an end opcode
    return false;
  }
  auto* out = static_cast<uint8_t*>(dst);
  while (n > 0) {
    if (bufPos_ == bufLen_) {
      const size_t got = fill();
      remaining_ -= got;
      if (got == 0) {
        engine_.IoError = true;
        return false;
      }
    }
    const size_t k = std::min(n, bufLen_ - bufPos_);
    std::memcpy(out, buffer_.get() + bufPos_, k);
    bufPos_ += k;
    out += k;
    n -= k;
  }
  return true;
}

bool VjkLoader::skip(size_t n) {
  uint8_t scratch[kSkipPiece];
  while (n > 0) {
    const size_t k = std::min(n, kSkipPiece);
    if (!read(scratch, k)) return false;
    n -= k;
  }
  return true;
}

bool VjkLoader::readU8(uint8_t& v) { return read(&v, 1); }
bool VjkLoader::readI16(int16_t& v) {
  uint8_t b[2];
  if (!read(b, 2)) return false;
  v = int16_t(b[0] | b[1] << 8);
  return true;
}
bool VjkLoader::readU16(uint16_t& v) {
  uint8_t b[2];
  if (!read(b, 2)) return false;
  v = uint16_t(b[0] | b[1] << 8);
  return true;
}
bool VjkLoader::readI24(int32_t& v) {
  uint8_t b[3];
  if (!read(b, 3)) return false;
  uint32_t u = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16;
  if (u & 0x800000u) u |= 0xFF000000u;
  v = int32_t(u);
  return true;
}
bool VjkLoader::readI32(int32_t& v) {
  uint8_t b[4];
  if (!read(b, 4)) return false;
  v = int32_t(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
  return true;
}
bool VjkLoader::readPstr(ShortStr& s) {
  uint8_t n;
  if (!readU8(n)) return false;
  char buf[256];
  if (!read(buf, n)) return false;
  s.assign(std::string_view(buf, n));
  return true;
}

bool VjkLoader::readPoint(bool absolute, Point& p) {
  if (absolute) {
    int32_t x, y;
    if (!readI24(x) || !readI24(y)) return false;
    p = {-x, y};
    return true;
  }
  int16_t dx, dy;
  if (!readI16(dx) || !readI16(dy)) return false;
  p = {wrapAdd(base_.x, dx), wrapAdd(base_.y, dy)};
  return true;
}

bool VjkLoader::readUnsignedPoint(Point& p) {
  uint16_t dx, dy;
  if (!readU16(dx) || !readU16(dy)) return false;
  p = {wrapAdd(base_.x, dx), wrapAdd(base_.y, dy)};
  return true;
}

bool VjkLoader::readAddress(uint8_t op, Address& a) {
  a = {};
  const bool hi = op & 0x80, lo = op & 0x20;
  if (!hi && !lo) return true;
  if (!hi) {
    int16_t s, e;
    if (!readI16(s) || !readI16(e) || !readU8(a.flags)) return false;
    a.start = s;
    a.end = e;
  } else if (!lo) {
    if (!readI32(a.start) || !readI32(a.end) || !readU8(a.flags)) return false;
  } else {
    int16_t s;
    uint8_t e;
    if (!readI16(s) || !readU8(e) || !readU8(a.flags)) return false;
    a.start = s;
    a.end = s + int32_t(e) - 127;
  }
  return true;
}

void VjkLoader::corrupt() {
  // Counts that no stream can hold end the stream like a cut one.
  NoteError();
  engine_.IoError = true;
}

// ---------------------------------------------------------------- route labels

uint8_t VjkLoader::classOf(uint8_t code) const {
  if (code <= 40) return code;
  return featureClass ? featureClass(code) : 0;
}

void VjkLoader::applyCode29() {
  RecordStore& r = engine_.records;
  if (code29_ && classOf(r.CurFeatureCode) == 13) r.CurFeatureCode = 51;
}

void VjkLoader::offerRouteLabels(int32_t x, int32_t y) {
  if (!collectLabels_ || !pendingRoute_) return;
  RecordStore& r = engine_.records;
  const uint8_t cls = classOf(r.CurFeatureCode);
  if (cls == 14) return;
  const uint8_t code = r.CurFeatureCode > 40 ? cls : r.CurFeatureCode;
  if (int(routeLabels_.size()) + r.RouteNameCount > kRouteLabelsMax) {
    if (engine_.DebugOn) NoteError();
    return;
  }
  for (int i = 0; i < r.RouteNameCount; ++i) {
    routeLabels_.push_back({code, r.RouteNames[size_t(i)].cutTo(20), x, y});
  }
}

void VjkLoader::scanRouteName(int32_t textId) {
  if (!collectLabels_) return;
  RecordStore& r = engine_.records;
  const ShortStr text = ExpandName(r.RecordText(textId), engine_.names);
  code29_ = text.view().find(char(29)) != std::string_view::npos;
  r.ClearRouteNames();
  pendingRoute_ = false;
  std::string_view rest = text.view();
  for (;;) {
    const size_t slash = rest.find('/');
    std::string part(rest.substr(0, slash));
    for (size_t at; (at = part.find("CARRETERA")) != std::string::npos;) part.replace(at, 9, 1, char(27));
    bool designation = false;
    for (size_t i = 0; i + 1 < part.size(); ++i) {
      const uint8_t c = uint8_t(part[i]);
      if (isRouteWordCode(c) || ((c == 'A' || c == 'C' || c == 'H') && part[i + 1] == '-')) {
        designation = true;
        break;
      }
    }
    if (designation) {
      if (part.size() >= 2 && part[1] == ' ' && (part[0] == 'E' || part[0] == 'N' || part[0] == 'S' || part[0] == 'W')) {
        part.erase(0, 2);
      }
      std::erase(part, ' ');
      r.AddRouteName(ShortStr(part));
      pendingRoute_ = true;
    }
    if (slash == std::string_view::npos) break;
    rest = rest.substr(slash + 1);
  }
}

// ---------------------------------------------------------------- records

bool VjkLoader::labelRecord(const Point& p, const ShortStr& name) {
  if (name.empty()) return true;
  RecordStore& r = engine_.records;
  TPlaceRecord* rec = r.NewLabelRecord(name, 0, p.x, p.y);
  if (!rec) return false;
  rec->feature = r.CurFeatureCode;
  return true;
}

bool VjkLoader::pointRecord(uint8_t op) {
  Address a;
  Point p;
  uint8_t data[8];
  const bool hasAddress = op & 0xA0;
  // With an address range the point bit reads the other way round.
  const bool absolute = hasAddress ? !(op & 0x40) : (op & 0x40);
  if (!readAddress(op, a) || !readPoint(absolute, p) || !read(data, 8)) return true;
  RecordStore& r = engine_.records;
  TPointRecord* rec = r.NewPointRecord();
  if (!rec) return false;
  rec->type = RkPoint;
  rec->feature = r.CurFeatureCode;
  rec->x = p.x;
  rec->y = p.y;
  std::memcpy(rec->data, data, 8);
  rec->addrStart = a.start;
  rec->span = int16_t(wrapSub(a.end, a.start));
  rec->addrFlags = a.flags;
  return true;
}

bool VjkLoader::segmentRecord(uint8_t op) {
  Address a;
  Point p;
  uint8_t d[2];
  if (!readAddress(op, a) || !readPoint(op & 0x40, p) || !read(d, 2)) return true;
  applyCode29();
  RecordStore& r = engine_.records;
  const bool hasAddress = op & 0xA0;
  const int32_t dx = int32_t(d[0]) - 127, dy = int32_t(d[1]) - 127;
  void* rec = r.NewSegmentRecord(hasAddress);
  if (!rec) return false;
  if (hasAddress) {
    auto* s = static_cast<TSegmentAddrRecord*>(rec);
    s->feature = r.CurFeatureCode;
    s->x = p.x;
    s->y = p.y;
    s->dx = dx;
    s->dy = dy;
    s->addrStart = a.start;
    s->span = int16_t(wrapSub(a.end, a.start));
    s->addrFlags = a.flags;
  } else {
    auto* s = static_cast<TSegmentRecord*>(rec);
    s->feature = r.CurFeatureCode;
    s->x = p.x;
    s->y = p.y;
    s->dx = dx;
    s->dy = dy;
  }
  offerRouteLabels(wrapAdd(p.x, dx / 2), wrapAdd(p.y, dy / 2));
  return true;
}

bool VjkLoader::shortSegmentRecord(uint8_t op) {
  Address a;
  Point p;
  int16_t dx, dy;
  if (!readAddress(op, a) || !readPoint(op & 0x40, p) || !readI16(dx) || !readI16(dy)) return true;
  RecordStore& r = engine_.records;
  TShortSegmentRecord* rec = r.NewShortSegmentRecord();
  if (!rec) return false;
  rec->type = RkShortSegment;
  rec->feature = r.CurFeatureCode;
  rec->x = p.x;
  rec->y = p.y;
  rec->dx = dx;
  rec->dy = dy;
  rec->addrStart = a.start;
  rec->span = int16_t(wrapSub(a.end, a.start));
  rec->addrFlags = a.flags;
  return true;
}

bool VjkLoader::polylineRecord(uint8_t op) {
  const int kind = op & 15;
  applyCode29();
  RecordStore& r = engine_.records;
  Address a;
  Point p;
  int16_t n;
  if (!readAddress(op, a)) return true;
  const int32_t span = wrapSub(a.end, a.start);  // of the range as read
  if (r.CurFeatureCode == 8) {
    a.start = int32_t((uint32_t(a.start) & 0xFF000000u) | uint32_t(blockTag_[0]) | uint32_t(blockTag_[1]) << 8 |
                      uint32_t(blockTag_[2]) << 16);
  }
  if (!readPoint(op & 0x40, p) || !readI16(n)) return true;
  if (n < 0) {
    corrupt();
    return true;
  }
  offerRouteLabels(p.x, p.y);
  const int pair = kPairSize[kind - 12];
  if (n > kCountLimit[kind - 12]) {
    NoteError();
    skip(size_t(n) * size_t(pair));
    return true;
  }
  const int bytes = n * pair;
  // The pairs are read before the record is made: a stream that ends inside them leaves no
  // half-filled record (a zeroed one would read as a point at 0, 0).
  steps_.resize(size_t(bytes));
  if (!read(steps_.data(), size_t(bytes))) return true;
  TPolylineHeader* rec = r.NewPolylineRecord(bytes);
  if (!rec) return false;
  if (bytes) std::memcpy(rec->steps(), steps_.data(), size_t(bytes));
  rec->type = uint8_t(kind + (scaled_ ? RkScaledFlag : 0));
  rec->feature = r.CurFeatureCode;
  rec->count = n;
  rec->addrStart = a.start;
  rec->span = span;
  rec->addrFlags = a.flags;
  rec->anchorX = p.x;
  rec->anchorY = p.y;
  rec->rx = 0;
  rec->ry = 0;
  if (collectLabels_) {
    const uint8_t* s = rec->steps();
    const int mul = scaled_ ? 32 : 1;
    int64_t x = p.x, y = p.y;
    auto i32 = [](const uint8_t* q) {
      int32_t v;
      std::memcpy(&v, q, 4);
      return v;
    };
    auto i16 = [](const uint8_t* q) { return int16_t(q[0] | q[1] << 8); };
    const int half = n / 2;
    if (kind == 15) {
      if (n >= 1) {
        const int bx = int(s[0]) - 127, by = int(s[1]) - 127;
        for (int i = 1; i < half; ++i) {
          x += int64_t(bx + s[2 * i]) * mul;
          y += int64_t(by + s[2 * i + 1]) * mul;
        }
      }
    } else {
      for (int i = 0; i < half; ++i) {
        if (kind == 12) {
          x += int64_t(i32(s + 8 * i)) * mul;
          y += int64_t(i32(s + 8 * i + 4)) * mul;
        } else if (kind == 13) {
          x += int64_t(i16(s + 4 * i)) * mul;
          y += int64_t(i16(s + 4 * i + 2)) * mul;
        } else {
          x += int64_t(int(s[2 * i]) - 127) * mul;
          y += int64_t(int(s[2 * i + 1]) - 127) * mul;
        }
      }
    }
    offerRouteLabels(int32_t(x), int32_t(y));
  }
  return true;
}

// Runs one opcode; false when a record could not be allocated.
bool VjkLoader::handle(uint8_t op) {
  RecordStore& r = engine_.records;
  switch (op) {
    case 0: {
      uint8_t letter, bytes[8];
      if (!readU8(letter) || !read(bytes, 8)) return true;
      if (letter == 'M' || letter == 'S' || letter == 'C') std::memcpy(blockTag_.data(), bytes + 4, 4);
      if (letter == 'T') nameBase_ = r.RecordLastId;
      return true;
    }
    case 2: {
      uint8_t h[30];
      if (!read(h, sizeof h)) return true;
      const int16_t flag = int16_t(h[12] | h[13] << 8);
      scaled_ = flag == 1;
      return true;
    }
    case 3: {
      int32_t xa, xb, ya, yb;
      if (!readI24(xa) || !readI24(xb) || !readI24(ya) || !readI24(yb)) return true;
      xa = -xa;
      xb = -xb;
      base_ = {xa, ya};
      nameBase_ = r.RecordLastId;
      const int32_t west = std::min(xa, xb), east = std::max(xa, xb);
      if (!haveExtent_) {
        extent_ = {west, ya, east, yb};
        haveExtent_ = true;
      } else {
        extent_ = {std::min(extent_[0], west), std::min(extent_[1], ya), std::max(extent_[2], east),
                   std::max(extent_[3], yb)};
      }
      return true;
    }
    case 4: {
      uint8_t c;
      if (readU8(c)) r.CurFeatureCode = c;
      return true;
    }
    case 5: {
      ShortStr s;
      if (!readPstr(s)) return true;
      return r.NewTextRecord(s) != nullptr;
    }
    case 6: {
      int32_t d;
      if (!readI32(d)) return true;
      return r.NewNameRefRecord(wrapAdd(nameBase_, int32_t(d))) != nullptr;
    }
    case 10: {
      uint16_t d;
      if (!readU16(d)) return true;
      return r.NewNameRefRecord(wrapAdd(nameBase_, int32_t(d))) != nullptr;
    }
    case 7: {
      uint8_t style;
      int32_t v[4], n;
      if (!readU8(style) || !readI32(v[0]) || !readI32(v[1]) || !readI32(v[2]) || !readI32(v[3]) || !readI32(n)) {
        return true;
      }
      if (v[0] && v[1] && v[2] && v[3] && n > 1) {
        // The style byte stands in for the feature code of this one record.
        const uint8_t keep = r.CurFeatureCode;
        r.CurFeatureCode = style;
        style_ = style;
        TBoxRecord* rec = r.NewBoxRecord(int16_t(n), v[0], v[1], v[2], v[3], blockTag_.data());
        r.CurFeatureCode = keep;
        style_ = 1;
        return rec != nullptr;
      }
      if (n >= 1) return r.NewSeparatorRecord() != nullptr;
      return true;
    }
    case 8: {
      int16_t n;
      if (!readI16(n)) return true;
      if (n < 0) {
        corrupt();
        return true;
      }
      if (n > 255 || n * 4 > 1024) {
        NoteError();
        skip(size_t(n) * 4);
        return true;
      }
      int32_t values[255];
      for (int i = 0; i < n; ++i) {
        if (!readI32(values[i])) return true;
      }
      TValueListRecord* rec = r.NewValueListRecord(uint8_t(n));
      if (!rec) return false;
      for (int i = 0; i < n; ++i) rec->setValue(i, values[i]);
      return true;
    }
    case 9:
      return r.NewSeparatorRecord() != nullptr;
    case 11:
      return true;
    case 23: {
      Point p;
      ShortStr s;
      if (!readUnsignedPoint(p) || !readPstr(s)) return true;
      return labelRecord(p, s);
    }
    case 84: {
      Point p;
      int32_t a, b;
      int16_t c;
      ShortStr s;
      if (!readPoint(true, p) || !readI24(a) || !readI24(b) || !readI16(c) || !readPstr(s)) return true;
      if (s.empty()) return true;
      TPlaceRecord* rec = r.NewPlaceRecord(s, p.x, p.y);
      if (!rec) return false;
      rec->valueA = a;
      rec->valueB = b;
      rec->valueC = c;
      return true;
    }
    case 87:
    case 88: {
      Point p;
      ShortStr s;
      if (!readPoint(true, p) || !readPstr(s)) return true;
      return labelRecord(p, s);
    }
    default:
      break;
  }
  switch (op & 31) {
    case 25: return pointRecord(op);
    case 26: return shortSegmentRecord(op);
    case 27: return segmentRecord(op);
    default: break;
  }
  if (op >= 28 && (op & 15) >= 12) return polylineRecord(op);
  // Opcode 1, 12 to 16 and every opcode without a handler end the stream.
  engine_.IoError = true;
  return true;
}

void VjkLoader::runOpcodes() {
  while (!engine_.IoError) {
    uint8_t op;
    if (!readU8(op)) break;
    if (!handle(op)) {
      MapLoadError = MlePoolFull;
      LoadFailure = "the page pool has no room for record " + std::to_string(engine_.records.RecordLastId + 1);
      break;
    }
  }
  // The end opcodes leave IoError set as a plain end of data does; only a failing source is a
  // load failure, and that is told by the reader.
}

// ---------------------------------------------------------------- loading

void VjkLoader::LoadNamedMapFile(int mode, std::string_view name) {
  MapLoadError = 0;
  engine_.IoError = false;
  LoadMapFile(mode, name, "");
}

void VjkLoader::LoadMapFile(int mode, std::string_view fileNameIn, std::string_view memberNameIn) {
  const std::string fileName(fileNameIn.substr(0, 12));
  const std::string memberName(memberNameIn.substr(0, 12));
  std::string& dataDir = engine_.DataDir;
  if (!dataDir.empty() && dataDir.back() != '/' && dataDir.back() != ':') dataDir += '/';
  MapLoadError = 0;
  LoadFailure.clear();
  if (files_.count() >= MapFiles::kMaxFiles) return;
  if (!engine_.started()) {
    MapLoadError = MleNotOpened;
    LoadFailure = "the map engine is not started";
    engine_.IoError = true;
    return;
  }
  const bool member = mode & MlArchiveMember;
  const bool reload = mode & MlReload;
  std::string registered = member ? memberName : fileName;
  if (files_.FindMapFile(registered) && !reload) return;

  closeSource();
  engine_.IoError = false;
  std::string upperFile = fileName;
  std::transform(upperFile.begin(), upperFile.end(), upperFile.begin(), [](unsigned char c) { return char(std::toupper(c)); });
  const size_t zipAt = upperFile.find(".ZIP");
  if (member) {
    collectLabels_ = RouteLabelsOn && !memberName.empty() && (memberName[0] == 'G' || memberName[0] == 'P' ||
                                                              memberName[0] == 'g' || memberName[0] == 'p');
    if (reader_.openArchiveMember(std::filesystem::path(dataDir + fileName), memberName)) {
      viaReader_ = true;
      remaining_ = uint64_t(reader_.member().uncompressedSize);
    } else {
      LoadFailure = reader_.status().message();
      engine_.IoError = true;
      engine_.EngineError = true;
    }
  } else if (zipAt != std::string::npos) {
    const std::string type = fileName.substr(0, fileName.find('.'));
    const std::span<const uint8_t> bytes = resources ? resources(type) : std::span<const uint8_t>{};
    if (reader_.openResourceMember(bytes)) {
      viaReader_ = true;
      remaining_ = uint64_t(reader_.member().uncompressedSize);
    } else {
      LoadFailure = fileName + ": " + reader_.status().message();
      engine_.IoError = true;
      engine_.EngineError = true;
    }
  } else {
    const std::filesystem::path path(dataDir + fileName);
    file_ = std::fopen(path.c_str(), "rb");
    const int openError = file_ ? 0 : errno;
    std::error_code ec;
    const auto size = file_ ? std::filesystem::file_size(path, ec) : 0;
    if (!file_ || ec) {
      LoadFailure = "cannot open the map file " + path.string() + ": " +
                    (file_ ? ec.message() : std::string(std::strerror(openError)));
      engine_.IoError = true;
    } else {
      remaining_ = size;
    }
  }
  if (engine_.IoError) {
    MapLoadError = MleNotOpened;
    closeSource();
    return;
  }
  bufPos_ = bufLen_ = 0;

  if (reload && !registered.empty()) registered[0] = 'Z';
  if (!files_.AddMapFile(registered)) {
    // Only a full page pool refuses a file here (the table's limit was checked above).
    MapLoadError = MlePoolFull;
    LoadFailure = "the page pool has no room for the record table of " + registered;
    closeSource();
    return;
  }
  const int index = files_.FindMapFile(registered);
  files_.SelectMapFile(index);

  RecordStore& r = engine_.records;
  int16_t marker = 0, version = 0;
  version_ = 131;
  if (readI16(marker) && readI16(version) && marker == 0 && version > 0) version_ = version;
  if (!registered.empty() && (registered[0] == 'Y' || registered[0] == 'y') && version_ >= 350 &&
      version_ <= 449 && version_ != RequiredYVersion) {
    engine_.IoError = true;
  }

  r.CurFeatureCode = 23;
  base_ = {};
  nameBase_ = r.RecordLastId;
  blockTag_ = {};
  scaled_ = false;
  haveExtent_ = false;
  extent_ = {};
  pendingRoute_ = false;
  routeLabels_.clear();
  routeLabels_.reserve(size_t(kRouteLabelsMax));
  r.RecordStoreFull = false;
  r.onSeparator = [this] { pendingRoute_ = false; };
  r.onNameReference = [this](int32_t id) { scanRouteName(id); };

  runOpcodes();

  r.onSeparator = nullptr;
  r.onNameReference = nullptr;
  for (const RouteLabel& l : routeLabels_) {
    if (!r.NewLabelRecord(l.name, l.code, l.x, l.y)) {
      MapLoadError = MlePoolFull;
      break;
    }
  }
  routeLabels_.clear();

  // An archive member is read to its end so that its CRC is checked even when the stream ended
  // early; a damaged member is not kept.
  bool damaged = false;
  if (viaReader_) {
    while (!reader_.finished() && !reader_.failed()) {
      if (reader_.readMember(buffer_.get(), kBufferSize) == 0) break;
    }
    damaged = reader_.failed();
  }
  closeSource();
  if (damaged) {
    LoadFailure = reader_.status().message();
    files_.RemoveFailedMapFile(index);
    MapLoadError = MleNotOpened;
    engine_.IoError = true;
    return;
  }
  std::array<MapUnit, 4> ext{};
  if (haveExtent_) ext = {extent_[0], extent_[1], extent_[2], extent_[3]};
  files_.StoreMapFileResult(registered, ext);
}

}  // namespace mapengine
