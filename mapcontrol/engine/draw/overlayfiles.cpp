/*
 * Fills the shared overlay list from a file or from memory, in one of two forms: binary .OVR
 * records or line-based .ZXQ text. The list is emptied before decoding, so new overlays replace
 * the old ones. Binary input passes through a ByteSource, which counts the bytes, to OvrDecoder,
 * which turns kind bytes into objects and calls itself for group members. ZxqReader builds an
 * object from a keyword line and the lines after it, or lets an attribute line change the object
 * made last. Both stop at the first damage, report it in the Status and leave earlier objects in
 * the list.
 */
#include "mapcontrol/engine/draw/overlayfiles.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "mapcontrol/engine/draw/overlays.h"
#include "mapcontrol/engine/draw/renderstate.h"
#include "mapcontrol/engine/engine.h"
#include "mapcontrol/engine/real6.h"
#include "platform/core/files.h"
#include "platform/core/numbers.h"

namespace mapengine {
namespace {

// Deepest nesting either reader accepts, a group directly in the list being level 1. It also
// bounds the recursion of readObject, whose depth is otherwise set by the input.
constexpr int kMaxGroupDepth = 16;
// Both marks are compared as whole bytes, and only in the loop of OvrDecoder::run. Inside a group
// or file group just the low four bits count: 0xFD acts there as kind 13, which makes nothing, and
// 0xFE as kind 14.
constexpr uint8_t kEndOfOverlays = 0xFD;
constexpr uint8_t kFileGroup = 0xFE;

// ------------------------------------------------------------------------------------ .OVR

// Bytes of a file or of memory, read front to back.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Reads exactly n bytes; false (nothing promised about `out`) when fewer are left.
  virtual bool read(uint8_t* out, size_t n) = 0;
  // Steps over n bytes; false when fewer are left.
  virtual bool skip(uint64_t n) = 0;
  virtual uint64_t offset() const = 0;
};

// Reads from memory it does not own; the bytes must outlive the source.
class SpanSource : public ByteSource {
 public:
  explicit SpanSource(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  bool read(uint8_t* out, size_t n) override {
    // pos_ never passes the size, so the subtraction cannot wrap, whereas pos_ + n could. A short
    // read uses up the rest, so a later read of one byte or more fails too.
    if (bytes_.size() - pos_ < n) {
      pos_ = bytes_.size();
      return false;
    }
    std::memcpy(out, bytes_.data() + pos_, n);
    pos_ += n;
    return true;
  }
  bool skip(uint64_t n) override {
    if (bytes_.size() - pos_ < n) {
      pos_ = bytes_.size();
      return false;
    }
    // The cast loses nothing, because n was just found to be no larger than the bytes left.
    pos_ += size_t(n);
    return true;
  }
  uint64_t offset() const override { return pos_; }

 private:
  std::span<const uint8_t> bytes_;
  size_t pos_ = 0;
};

// Borrows the open file: whoever opened it closes it, after the last read.
class FileSource : public ByteSource {
 public:
  explicit FileSource(std::FILE* f) : f_(f) {}
  bool read(uint8_t* out, size_t n) override {
    const size_t got = std::fread(out, 1, n, f_);
    // Counts what really arrived, so the offset stays right after a short read as well.
    pos_ += got;
    return got == n;
  }
  bool skip(uint64_t n) override {
    // Stepping over is reading: a seek past the end would not say that the bytes were missing.
    uint8_t buf[4096];
    while (n > 0) {
      const size_t chunk = size_t(std::min<uint64_t>(n, sizeof buf));
      if (!read(buf, chunk)) return false;
      n -= chunk;
    }
    return true;
  }
  uint64_t offset() const override { return pos_; }

 private:
  std::FILE* f_;
  uint64_t pos_ = 0;
};

// Fields are little-endian and are put together byte by byte, so neither alignment nor the byte
// order of the machine matters. The bytes FE FF give 0xFFFE, which is -2.
int16_t int16At(const uint8_t* p) { return static_cast<int16_t>(uint16_t(p[0] | (p[1] << 8))); }
int32_t int32At(const uint8_t* p) {
  return static_cast<int32_t>(uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24));
}
double realAt(const uint8_t* p) { return Real6::fromBytes(p).toDouble(); }
// A short-string field of `field` characters; a length byte beyond the field is cut to it.
std::string textAt(const uint8_t* p, int field) {
  const int n = std::min<int>(p[0], field);
  return std::string(reinterpret_cast<const char*>(p + 1), size_t(n));
}

// Decodes one byte stream into the list. Records carry no length of their own, so each kind has to
// consume exactly its own bytes, even those it does not keep; one byte too few or too many shifts
// everything after it.
class OvrDecoder {
 public:
  OvrDecoder(ByteSource& src, OverlayList& list) : src_(src), list_(list) {}

  void run() {
    for (;;) {
      // Shows progress at 1, 33, 65 and so on objects, not for each one.
      if (list_.count() % 32 == 1) ShowStatusText(platform::cformat("%d objects", list_.count()));
      // Taken before the kind byte, so a fault names the first byte of the damaged record.
      const uint64_t at = src_.offset();
      uint8_t b;
      // Input that ends between two records is a normal end; the end mark is not required.
      if (!src_.read(&b, 1)) return;
      // The marks must be tested before the low four bits are taken, or 0xFE would be read as an
      // ordinary object of kind 14.
      if (b == kEndOfOverlays) return;
      if (b == kFileGroup) {
        if (!readFileGroup()) return fail(at, "a file group");
        continue;
      }
      // A full list ends the reading only at a group; records of other kinds are still read and
      // offered to the list.
      if ((b & 15) == OkGroup && list_.full()) return fail(at, "a group beyond the 32000 overlays");
      bool ok = true;
      auto object = readObject(b, 1, ok);
      // A group keeps the members read before its damage.
      if (object && (ok || object->kindNumber() == OkGroup)) list_.add(std::move(object));
      if (!ok) return fail(at, "an overlay object");
    }
  }

  const std::string& fault() const { return fault_; }

 private:
  void fail(uint64_t at, const char* what) {
    if (fault_.empty())
      fault_ = platform::cformat("%s at byte %llu is %s", what, static_cast<unsigned long long>(at),
                                 depthExceeded_ ? "nested more than 16 groups deep" : "cut short");
  }

  // The bytes after a kind byte; null for kinds without an object. `ok` false when the bytes ran
  // out or groups nest too deep.
  std::unique_ptr<OverlayObject> readObject(uint8_t kindByte, int depth, bool& ok) {
    // The upper four bits of the byte are dropped, so 0x83 is kind 3. Membership flags are set
    // afresh by the reader that puts the object into a group.
    const int kind = kindByte & 15;
    // These kinds consist of the kind byte alone. The null result leaves ok as it was, so reading
    // goes on with the next byte.
    if (kind == 0 || kind == 11 || kind == 13) return nullptr;
    uint8_t h[29];
    auto o = std::make_unique<OverlayObject>();
    o->kind = uint8_t(kind);
    // The start shared by the stored kinds: 2 bytes style, 1 byte width and four six-byte reals,
    // 27 in all. Kinds that ask for 29 have a 16-bit number in the last two, at h + 27.
    auto header = [&](size_t n) {
      if (!src_.read(h, n)) return false;
      o->style = int16At(h);
      o->width = h[2];
      o->x1 = realAt(h + 3);
      o->y1 = realAt(h + 9);
      o->x2 = realAt(h + 15);
      o->y2 = realAt(h + 21);
      return true;
    };
    switch (kind) {
      case OkText: {
        uint8_t rest[87];
        // The comma expression clears ok and then returns null. The 87 bytes are size (4), angle
        // (2), a length byte and 80 characters.
        if (!header(27) || !src_.read(rest, sizeof rest)) return ok = false, nullptr;
        o->size = int32At(rest);
        o->angle = int16At(rest + 4);
        o->text = textAt(rest + 6, 80);
        return o;
      }
      case OkInstance:
        if (!header(29)) return ok = false, nullptr;
        o->groupNumber = int16At(h + 27);
        return o;
      case OkPolyline: {
        if (!header(29)) return ok = false, nullptr;
        o->x1 = o->y1 = o->x2 = o->y2 = 0;
        // A negative count is taken as no points.
        const int n = std::max<int>(0, int16At(h + 27));
        const int kept = std::min(n, OverlayList::kMaxPoints);
        o->points.reserve(size_t(kept));
        uint8_t p[12];
        for (int i = 0; i < kept; ++i) {
          if (!src_.read(p, sizeof p)) return ok = false, nullptr;
          o->points.push_back({realAt(p), realAt(p + 6)});
        }
        // Points beyond the limit are dropped, but their 12 bytes each must still be passed to
        // reach the next record.
        if (!src_.skip(uint64_t(n - kept) * 12)) return ok = false, nullptr;
        return o;
      }
      case OkNote: {
        uint8_t text[256];
        if (!header(27) || !src_.read(text, sizeof text)) return ok = false, nullptr;
        o->text = textAt(text, 255);
        return o;
      }
      case OkGroup: {
        if (!header(29)) return ok = false, nullptr;
        // The top level calls with depth 1, so 16 groups inside one another are read and the
        // seventeenth stops the decoder.
        if (depth > kMaxGroupDepth) {
          depthExceeded_ = true;
          return ok = false, nullptr;
        }
        const int n = std::max<int>(0, int16At(h + 27));
        for (int i = 0; i < n; ++i) {
          uint8_t b;
          if (!src_.read(&b, 1)) {
            ok = false;
            break;
          }
          // Members are read even when the group is full, because the next record starts only
          // after their bytes. A nested group that comes back damaged is not kept here, since ok
          // is false; the members already in this group stay.
          auto member = readObject(b, depth + 1, ok);
          if (member && ok && int(o->members.size()) < OverlayList::kMaxMembers) {
            member->kind |= kOverlayFileGroupMember;
            o->members.push_back(std::move(member));
          }
          if (!ok) break;
        }
        return o;
      }
      case OkSymbol: {
        uint8_t rest[15];
        if (!header(27) || !src_.read(rest, sizeof rest)) return ok = false, nullptr;
        o->symbolIndex = int16At(rest);
        o->text = textAt(rest + 2, 12);
        return o;
      }
      default: {  // kinds 1 to 7
        if (!header(27)) return ok = false, nullptr;
        // Read for each of these kinds, though only the curve uses the 12 bytes, as its third
        // point.
        uint8_t rest[12];
        if (!src_.read(rest, sizeof rest)) return ok = false, nullptr;
        if (kind == OkCurve) {
          o->x3 = realAt(rest);
          o->y3 = realAt(rest + 6);
        }
        return o;
      }
    }
  }

  // Reads a named group kept apart from the overlay objects. Damage in the name or the fixed
  // fields adds nothing; damage among the members still adds the file group with the members read
  // before it.
  bool readFileGroup() {
    OverlayFileGroup g;
    uint8_t len;
    if (!src_.read(&len, 1)) return false;
    uint8_t name[255];
    // The name takes as many bytes as its length byte says, unlike the fixed-width text fields of
    // the objects; only the first 12 are kept.
    if (!src_.read(name, len)) return false;
    g.name.assign(reinterpret_cast<const char*>(name), std::min<size_t>(len, 12));
    uint8_t h[14];
    if (!src_.read(h, sizeof h)) return false;
    g.value1 = int16At(h);
    g.value2 = int16At(h + 2);
    g.value3 = int32At(h + 4);
    g.value4 = int32At(h + 8);
    const int m = std::max<int>(0, int16At(h + 12));
    bool ok = true;
    for (int i = 0; i < m && ok; ++i) {
      uint8_t b;
      if (!src_.read(&b, 1)) {
        ok = false;
        break;
      }
      // Members start at depth 1 again, so the file group itself does not count as a level.
      auto member = readObject(b, 1, ok);
      if (member && (ok || member->kindNumber() == OkGroup)) {
        member->kind |= kOverlayFileGroupMember;
        g.members.push_back(std::move(member));
      }
    }
    list_.addFileGroup(std::move(g));
    return ok;
  }

  ByteSource& src_;
  OverlayList& list_;
  std::string fault_;
  bool depthExceeded_ = false;
};

platform::Status readOvr(ByteSource& src) {
  OvrDecoder decoder(src, overlayList());
  decoder.run();
  if (!decoder.fault().empty()) return platform::Status::failure("overlay file: " + decoder.fault());
  return {};
}

// ------------------------------------------------------------------------------------ .ZXQ

std::string_view trimBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// A number of the file; anything that does not parse reads as 0.
double numberOf(std::string_view text) {
  const auto v = platform::parseDouble(trimBlanks(text));
  // Infinities and NaN become 0 too, so the clamp in unitsOf never receives a NaN.
  return v && std::isfinite(*v) ? *v : 0.0;
}

// Degrees to map units, saturated at the 32-bit range and held as a six-byte real.
double unitsOf(double degrees) {
  return heldReal6(std::clamp(degrees * kUnitsPerDeg, -2147483647.0, 2147483647.0));
}

// Splits at the first comma. Without one the whole line is the first coordinate and the second is
// 0; an empty line gives the point (0, 0).
OverlayPoint pointOf(std::string_view line) {
  const size_t comma = line.find(',');
  const std::string_view a = line.substr(0, comma);
  const std::string_view b = comma == std::string_view::npos ? std::string_view() : line.substr(comma + 1);
  return {unitsOf(numberOf(a)), unitsOf(numberOf(b))};
}

// The count in columns 6 to 9 of a keyword line.
int countOf(std::string_view line) {
  // "Pline  12" has the field "  12" and gives 12; "Pline12345" gives 1234, as only four
  // characters are looked at. Negative counts become 0.
  const std::string_view field = line.size() > 5 ? line.substr(5, 4) : std::string_view();
  return int(std::clamp<int64_t>(platform::leadingInt(trimBlanks(field)), 0, 32767));
}

// The arguments between the parentheses of an attribute line; commas inside double quotes do
// not separate, and the quotes are dropped.
std::vector<std::string> argumentsOf(std::string_view line) {
  // For Str("Lake, north",12,0) the result is three arguments: Lake, north and 12 and 0. Without
  // an opening parenthesis there are none, while "()" gives one empty argument. If the closing one
  // is absent, the rest of the line is used.
  std::vector<std::string> args;
  const size_t open = line.find('(');
  if (open == std::string_view::npos) return args;
  std::string current;
  bool quoted = false;
  for (size_t i = open + 1; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '"') {
      quoted = !quoted;
    } else if (c == ',' && !quoted) {
      args.push_back(current);
      current.clear();
    } else if (c == ')' && !quoted) {
      break;
    } else {
      current += c;
    }
  }
  args.push_back(current);
  return args;
}

// An argument that is absent reads as 0, like one that is not a number.
int64_t intArg(const std::vector<std::string>& args, size_t i) {
  return i < args.size() ? SafeRound(numberOf(args[i])) : 0;
}

// Holds views into the text, not copies, so the text must stay alive until run() has returned.
class ZxqReader {
 public:
  explicit ZxqReader(std::string_view text) {
    size_t start = 0;
    // The test is <= so that an empty text still gives one empty line, which run() then rejects
    // for lacking the header word.
    while (start <= text.size()) {
      const size_t nl = text.find('\n', start);
      std::string_view line = text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      // The newline that ends the last line starts no line of its own.
      if (nl == std::string_view::npos && start == text.size() && start > 0) break;
      lines_.push_back(line);
      if (nl == std::string_view::npos) break;
      start = nl + 1;
    }
  }

  platform::Status run() {
    if (lines_.empty() || lines_[0].find("KARTUVEL") == std::string_view::npos)
      return platform::Status::failure("overlay text file: the first line lacks \"KARTUVEL\"");
    size_t i = 1;
    while (i < lines_.size() && !isDataLine(lines_[i])) ++i;
    // Steps past the DATA line. If there is none, i ends beyond the last line, the loop below does
    // not start and the result is a success without objects.
    ++i;
    while (i < lines_.size()) {
      // i already points behind the keyword line when keyword() runs, so points() can take its
      // lines from there. It is also the 1-based number of that line, as the nesting message uses
      // it.
      const std::string_view line = lines_[i++];
      if (!keyword(line, i)) attribute(line);
      if (cut_) return platform::Status::failure("overlay text file: the last object is cut short");
      if (tooDeep_)
        return platform::Status::failure(
            platform::cformat("overlay text file: the group of line %zu is nested more than %d groups deep", i,
                              kMaxGroupDepth));
    }
    return {};
  }

 private:
  static bool isDataLine(std::string_view line) {
    const std::string_view t = trimBlanks(line);
    if (t.size() != 4) return false;
    for (size_t k = 0; k < 4; ++k)
      if (std::toupper(static_cast<unsigned char>(t[k])) != "DATA"[k]) return false;
    return true;
  }

  // The next n lines as points; false (the object dropped) when the file ends first.
  bool points(size_t& i, size_t n, std::vector<OverlayPoint>& out) {
    // i is at most the number of lines here, so the subtraction does not wrap.
    if (lines_.size() - i < n) {
      i = lines_.size();
      cut_ = true;
      return false;
    }
    for (size_t k = 0; k < n; ++k) out.push_back(pointOf(lines_[i + k]));
    i += n;
    return true;
  }

  void make(std::unique_ptr<OverlayObject> o) {
    // The address is taken before the move empties o. Attribute lines reach the object through it
    // while the list, or later a group, owns it.
    OverlayObject* raw = o.get();
    if (overlayList().add(std::move(o))) last_ = raw;
  }

  std::unique_ptr<OverlayObject> object(int kind) {
    auto o = std::make_unique<OverlayObject>();
    o->kind = uint8_t(kind);
    return o;
  }

  // True means the line was a keyword, even if its object could not be made; run() learns of that
  // from cut_ and tooDeep_. Keywords are matched as prefixes, with case, from the first column, so
  // an indented one falls through to attribute().
  bool keyword(std::string_view line, size_t& i) {
    auto is = [&](std::string_view k) { return line.substr(0, k.size()) == k; };
    std::vector<OverlayPoint> p;
    if (is("Line")) {
      if (!points(i, 2, p)) return true;
      auto o = object(OkLine);
      o->x1 = p[0].x, o->y1 = p[0].y, o->x2 = p[1].x, o->y2 = p[1].y;
      make(std::move(o));
    } else if (is("Box")) {
      if (!points(i, 2, p)) return true;
      auto o = object(OkPolyline);
      // The outline is closed by repeating the first corner: (1,2) and (5,8) give (1,2), (1,8),
      // (5,8), (5,2), (1,2).
      o->points = {{p[0].x, p[0].y}, {p[0].x, p[1].y}, {p[1].x, p[1].y}, {p[1].x, p[0].y}, {p[0].x, p[0].y}};
      make(std::move(o));
    } else if (is("Ellipse")) {
      if (!points(i, 2, p)) return true;
      auto o = object(OkCircle);
      // The larger of the two distances serves both axes: (100,100) and (130,80) give r = 30 and
      // the second point (130,130).
      const double r = std::max(SafeRound(std::fabs(p[1].x - p[0].x)), SafeRound(std::fabs(p[1].y - p[0].y)));
      o->x1 = p[0].x, o->y1 = p[0].y, o->x2 = p[0].x + r, o->y2 = p[0].y + r;
      make(std::move(o));
    } else if (is("Bezier")) {
      if (!points(i, 3, p)) return true;
      auto o = object(OkCurve);
      o->x1 = p[0].x, o->y1 = p[0].y, o->x2 = p[1].x, o->y2 = p[1].y, o->x3 = p[2].x, o->y3 = p[2].y;
      make(std::move(o));
    } else if (is("Text")) {
      if (!points(i, 1, p)) return true;
      if (i >= lines_.size()) {
        cut_ = true;
        return true;
      }
      const std::string_view ab = lines_[i++];
      const size_t comma = ab.find(',');
      auto o = object(OkText);
      o->x1 = p[0].x, o->y1 = p[0].y;
      // This pair is not a position, so it is kept as written and not converted from degrees.
      o->x2 = heldReal6(numberOf(ab.substr(0, comma)));
      o->y2 = comma == std::string_view::npos ? 0 : heldReal6(numberOf(ab.substr(comma + 1)));
      make(std::move(o));
    } else if (is("Pline")) {
      const size_t n = size_t(countOf(line));
      if (!points(i, n, p)) return true;
      auto o = object(OkPolyline);
      // points() has already stepped over all n lines, so those beyond the limit are not mistaken
      // for keywords.
      for (size_t k = 0; k < n && k < size_t(OverlayList::kMaxPoints); ++k)
        o->points.push_back({double(SafeRound(p[k].x)), double(SafeRound(p[k].y))});
      make(std::move(o));
    } else if (is("Group")) {
      group(std::min(countOf(line), OverlayList::kMaxMembers));
    } else if (is("Meta")) {
      if (lines_.size() - i < 2) {
        i = lines_.size();
        cut_ = true;
      } else {
        i += 2;
      }
    } else if (is("Note") || is("Mcircle") || is("Mline")) {
      // Recognised; they make nothing.
    } else {
      return false;
    }
    return true;
  }

  // The last n listed objects (the whole list when it holds fewer) become one group. Drawing,
  // measuring and freeing a group go down one level at a time, so a group that would nest deeper
  // than the binary files may is not made, and reading ends there.
  void group(int n) {
    OverlayList& list = overlayList();
    if (list.full()) return;
    std::vector<int> ids;
    int nesting = 1;
    // Walks back from the newest id. Ids without an object are passed over and do not count
    // towards n.
    for (int id = list.count(); id >= 1 && int(ids.size()) < n; --id) {
      if (const OverlayObject* o = list.byId(id)) {
        ids.push_back(id);
        nesting = std::max(nesting, o->nesting + 1);
      }
    }
    // Checked before anything is taken out, so a refused group leaves its would-be members in the
    // list.
    if (nesting > kMaxGroupDepth) {
      tooDeep_ = true;
      return;
    }
    auto g = object(OkGroup);
    g->nesting = uint8_t(nesting);
    // ids runs from newest to oldest; going through it backwards keeps the list order, so 5, 4, 3
    // become members 3, 4, 5. The ids were collected beforehand, so take() must not renumber the
    // objects still waiting.
    for (auto it = ids.rbegin(); it != ids.rend(); ++it) {
      auto member = list.take(*it);
      member->kind |= kOverlayTextGroupMember;
      g->members.push_back(std::move(member));
    }
    make(std::move(g));
  }

  void attribute(std::string_view line) {
    const std::string_view t = trimBlanks(line);
    auto is = [&](std::string_view k) { return t.substr(0, k.size()) == k; };
    // An attribute line before any object has nothing to change.
    if (!last_) return;
    OverlayObject& o = *last_;
    if (is("Pen")) {
      const auto a = argumentsOf(t);
      // The first argument goes to bits 12 to 15 and the second to the low bits, while Brush fills
      // bits 8 to 11 and 4 to 7. From a style of 0, Pen(2,3,1) and Brush(1,5) give 0x2003 and then
      // 0x2153, in either order. Only 16 bits are kept, so a first argument of 8 or more makes the
      // style negative.
      o.style = static_cast<int16_t>(uint16_t(int64_t(uint16_t(o.style)) | ((intArg(a, 0) * 4096) | intArg(a, 1))));
      o.width = uint8_t(std::clamp<int64_t>(intArg(a, 2), 0, 255));
    } else if (is("Brush")) {
      const auto a = argumentsOf(t);
      o.style = static_cast<int16_t>(uint16_t(int64_t(uint16_t(o.style)) | (intArg(a, 0) * 256) | (intArg(a, 1) * 16)));
    } else if (is("Str")) {
      if (o.kindNumber() != OkText) return;
      const auto a = argumentsOf(t);
      // The limits of 80 characters here and 12 for Name are those of the binary text and symbol
      // fields.
      o.text = a.empty() ? std::string() : a[0].substr(0, 80);
      o.size = int32_t(std::clamp<int64_t>(intArg(a, 1), INT32_MIN, INT32_MAX));
      o.angle = int16_t(std::clamp<int64_t>(intArg(a, 2), INT16_MIN, INT16_MAX));
    } else if (is("Name")) {
      if (o.kindNumber() != OkSymbol) return;
      const auto a = argumentsOf(t);
      o.text = a.empty() ? std::string() : a[0].substr(0, 12);
      o.symbolIndex = int16_t(std::clamp<int64_t>(intArg(a, 1), INT16_MIN, INT16_MAX));
    }
  }

  std::vector<std::string_view> lines_;
  OverlayObject* last_ = nullptr;
  bool cut_ = false;
  bool tooDeep_ = false;
};

std::string upperExtension(std::string_view name) {
  // Looks at exactly the last four characters, dot included; a shorter name gives an empty
  // extension and is refused by the caller.
  std::string ext(name.size() >= 4 ? name.substr(name.size() - 4) : std::string_view());
  for (char& c : ext) c = char(std::toupper(static_cast<unsigned char>(c)));
  return ext;
}

}  // namespace

platform::Status ReadOvrBytes(std::span<const uint8_t> bytes) {
  ClearOverlays();
  SpanSource src(bytes);
  return readOvr(src);
}

platform::Status ReadZxqText(std::string_view text) {
  ClearOverlays();
  return ZxqReader(text).run();
}

platform::Status OpenOverlayFile(std::string_view fileName) {
  const std::string ext = upperExtension(fileName);
  if (ext != ".OVR" && ext != ".ZXQ")
    return platform::Status::failure("overlay file " + std::string(fileName) + ": not an .OVR or .ZXQ file");
  // Comes after the extension check, so a name of the wrong type leaves the current overlays
  // alone, while a file that cannot be opened leaves the list empty.
  ClearOverlays();
  const std::string path(fileName);
  if (ext == ".OVR") {
    std::FILE* f = path.empty() ? nullptr : std::fopen(path.c_str(), "rb");
    if (!f) {
      // Set when the file cannot be opened or read; damaged contents are reported through the
      // Status alone.
      engine().IoError = true;
      return platform::Status::failure("cannot open overlay file " + path, errno);
    }
    FileSource src(f);
    platform::Status s = readOvr(src);
    std::fclose(f);
    return s;
  }
  auto text = platform::readFileText(path);
  if (!text) {
    engine().IoError = true;
    return text.status();
  }
  return ZxqReader(*text).run();
}

}  // namespace mapengine
