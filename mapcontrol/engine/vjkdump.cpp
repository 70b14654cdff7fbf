#include "mapcontrol/engine/vjkdump.h"

#include "mapcontrol/engine/displayrecord.h"
#include "mapcontrol/engine/recordstore.h"
#include "platform/core/numbers.h"

namespace mapengine::vjkdump {
namespace {

// Built by appending: gcc 12 misreads "#" + string as an overlapping copy.
std::string head(int32_t id, const char* kind) {
  std::string out(1, '#');
  out.append(std::to_string(id)).append(" ").append(kind);
  return out;
}
std::string kv(const char* key, int64_t v) { return std::string(" ") + key + "=" + std::to_string(v); }

}  // namespace

std::string quoted(std::string_view s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    if (c >= 32 && c < 127 && c != '"' && c != '\\') {
      out += char(c);
    } else {
      out += platform::cformat("\\x%02X", c);
    }
  }
  return out + "\"";
}

std::string hex(std::span<const uint8_t> bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (uint8_t b : bytes) {
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out.empty() ? "-" : out;
}

std::string pointLine(int32_t id, int code, int32_t x, int32_t y, std::span<const uint8_t> data, int32_t start,
                      int span, int flags) {
  return head(id, "point") + kv("code", code) + kv("x", x) + kv("y", y) + " data=" + hex(data) + kv("addr", start) +
         kv("span", span) + kv("flags", flags);
}

std::string segmentLine(int32_t id, bool withAddress, int code, int32_t x, int32_t y, int32_t dx, int32_t dy,
                        int32_t start, int span, int flags) {
  std::string s = head(id, withAddress ? "segment1" : "segment2") + kv("code", code) + kv("x", x) + kv("y", y) +
                  kv("dx", dx) + kv("dy", dy);
  if (withAddress) s += kv("addr", start) + kv("span", span) + kv("flags", flags);
  return s;
}

std::string shortSegmentLine(int32_t id, int code, int32_t x, int32_t y, int dx, int dy, int32_t start, int span,
                             int flags) {
  return head(id, "shortsegment") + kv("code", code) + kv("x", x) + kv("y", y) + kv("dx", dx) + kv("dy", dy) +
         kv("addr", start) + kv("span", span) + kv("flags", flags);
}

std::string separatorLine(int32_t id) { return head(id, "separator"); }

std::string placeLine(int32_t id, int code, int32_t x, int32_t y, int32_t a, int32_t b, int32_t c,
                      std::string_view text) {
  return head(id, "place") + kv("code", code) + kv("x", x) + kv("y", y) + kv("a", a) + kv("b", b) + kv("c", c) + " " +
         quoted(text);
}

std::string textLine(int32_t id, std::string_view text) { return head(id, "text") + " " + quoted(text); }

std::string nameRefLine(int32_t id, int32_t textId) { return head(id, "nameref") + kv("text", textId); }

std::string boxLine(int32_t id, int style, int count, std::span<const uint8_t> tag, const int32_t v[4]) {
  return head(id, "box") + kv("style", style) + kv("count", count) + " tag=" + hex(tag) + kv("v1", v[0]) +
         kv("v2", v[1]) + kv("v3", v[2]) + kv("v4", v[3]);
}

std::string valuesLine(int32_t id, std::span<const int32_t> values) {
  std::string s = head(id, "values") + kv("n", int64_t(values.size()));
  for (int32_t v : values) s.append(" ").append(std::to_string(v));
  return s;
}

std::string polylineLine(int32_t id, int type, int code, int count, int32_t start, int32_t span, int flags,
                         int32_t x, int32_t y, std::span<const uint8_t> steps) {
  return head(id, "polyline") + kv("type", type) + kv("code", code) + kv("n", count) + kv("addr", start) +
         kv("span", span) + kv("flags", flags) + kv("x", x) + kv("y", y) + " steps=" + hex(steps);
}

std::string labelLine(int32_t id, int code, int labelCode, int32_t x, int32_t y, std::string_view text) {
  return head(id, "label") + kv("code", code) + kv("labelcode", labelCode) + kv("x", x) + kv("y", y) + " " +
         quoted(text);
}

std::string recordLine(int32_t id, const void* record) {
  const auto* b = static_cast<const uint8_t*>(record);
  switch (b[0]) {
    case RkPoint: {
      const auto* r = static_cast<const TPointRecord*>(record);
      return pointLine(id, r->feature, r->x, r->y, r->data, r->addrStart, r->span, r->addrFlags);
    }
    case RkSegmentAddr: {
      const auto* r = static_cast<const TSegmentAddrRecord*>(record);
      return segmentLine(id, true, r->feature, r->x, r->y, r->dx, r->dy, r->addrStart, r->span, r->addrFlags);
    }
    case RkSegment: {
      const auto* r = static_cast<const TSegmentRecord*>(record);
      return segmentLine(id, false, r->feature, r->x, r->y, r->dx, r->dy, 0, 0, 0);
    }
    case RkShortSegment: {
      const auto* r = static_cast<const TShortSegmentRecord*>(record);
      return shortSegmentLine(id, r->feature, r->x, r->y, r->dx, r->dy, r->addrStart, r->span, r->addrFlags);
    }
    case RkSeparator:
      return separatorLine(id);
    case RkPlace: {
      const auto* r = static_cast<const TPlaceRecord*>(record);
      return placeLine(id, r->feature, r->x, r->y, r->valueA, r->valueB, r->valueC, r->name().view());
    }
    case RkLabel: {
      const auto* r = static_cast<const TPlaceRecord*>(record);
      return labelLine(id, r->feature, r->code, r->x, r->y, r->name().view());
    }
    case RkText: {
      const auto* r = static_cast<const TTextRecord*>(record);
      return textLine(id, r->value().view());
    }
    case RkNameRef:
      return nameRefLine(id, static_cast<const TNameRefRecord*>(record)->textId);
    case RkBox: {
      const auto* r = static_cast<const TBoxRecord*>(record);
      const int32_t v[4] = {r->value[0], r->value[1], r->value[2], r->value[3]};
      return boxLine(id, r->style, r->count, r->blockTag, v);
    }
    case RkValueList: {
      const auto* r = static_cast<const TValueListRecord*>(record);
      std::vector<int32_t> v;
      for (int i = 0; i < r->count; ++i) v.push_back(r->value(i));
      return valuesLine(id, v);
    }
    default:
      break;
  }
  if ((b[0] & 0x7F) >= 12 && (b[0] & 0x7F) <= 15) {
    const auto* r = static_cast<const TPolylineHeader*>(record);
    static const int pair[4] = {8, 4, 2, 2};
    const size_t bytes = size_t(r->count) * size_t(pair[(b[0] & 0x7F) - 12]);
    return polylineLine(id, r->type, r->feature, r->count, r->addrStart, r->span, r->addrFlags, r->anchorX,
                        r->anchorY, std::span(r->steps(), bytes));
  }
  return head(id, "unknown") + kv("type", b[0]);
}

std::vector<std::string> recordLines(const RecordStore& store, int32_t first, int32_t last) {
  std::vector<std::string> lines;
  for (int32_t id = first; id <= last; ++id) {
    if (const void* r = store.RecordById(id)) lines.push_back(recordLine(id, r));
  }
  return lines;
}

}  // namespace mapengine::vjkdump
