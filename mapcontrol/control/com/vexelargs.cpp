/*
 * Turns the arguments of a dispatch call into the values the map object works with, and engine
 * text back into text for the host. The readers take the call's arguments, a zero-based index and
 * the member's name; the last two serve only to report a failure. A value that does not fit leaves
 * by ArgumentError, so a caller that gets a result can use it without another range check. Nothing
 * is kept between calls.
 */
#include "mapcontrol/control/com/vexelargs.h"

#include <QString>

#include <cmath>

#include "mapcontrol/engine/draw/gdilayer.h"
#include "platform/core/numbers.h"
#include "platform/draw/dc.h"

namespace vexel {

using comlite::ArgumentError;
using comlite::Variant;
using comlite::VarType;
namespace hresult = comlite::hresult;

namespace {

// Indexes count from 0 but the message counts from 1: index 0 reads "argument 1 of ...".
std::string where(size_t index, const char* member) {
  return platform::cformat("argument %zu of %s", index + 1, member);
}

}  // namespace

double coordinateValue(const Variant& v, size_t index, const char* member) {
  double d = 0;
  switch (v.type()) {
    case VarType::I2:
    case VarType::I4: d = double(v.integer()); break;
    case VarType::R4:
    case VarType::R8:
    case VarType::Date: d = v.real(); break;
    // Currency is an integer scaled by 10000, so 12.5 degrees arrives as 125000.
    case VarType::Currency: d = double(v.currencyScaled()) / 10000.0; break;
    default: {
      Variant r8;
      if (comlite::HResult h = comlite::convert(v, VarType::R8, r8); comlite::failed(h))
        throw ArgumentError(h, index,
                            "The " + where(index, member) + " is no coordinate (" + v.typeText() + "): " +
                                comlite::describe(h));
      d = r8.real();
    }
  }
  // Checked after the switch so that it covers the directly read reals as well as converted
  // values: a NaN or infinity can come by either way.
  if (!std::isfinite(d))
    throw ArgumentError(hresult::overflow, index, "The " + where(index, member) + " is no finite number of degrees");
  return d;
}

double coordinate(const comlite::Args& a, size_t index, const char* member) {
  return coordinateValue(a[index], index, member);
}

uint16_t itemId(const comlite::Args& a, size_t index, const char* member) {
  const int32_t id = a.i4(index);
  // The range is tested on the 32-bit value, before the cast: 65536 would otherwise wrap to item 0
  // and -1 to item 65535.
  if (id < 0 || id > 65535)
    throw ArgumentError(hresult::overflow, index,
                        platform::cformat("Item id %d in the %s is outside 0 to 65535", id, where(index, member).c_str()));
  return static_cast<uint16_t>(id);
}

int32_t enumeration(int64_t value, size_t index, const char* member) {
  if (value < 0 || value > 255)
    throw ArgumentError(hresult::overflow, index,
                        platform::cformat("The value %lld of the %s is outside 0 to 255", (long long)value,
                                          where(index, member).c_str()));
  return static_cast<int32_t>(value);
}

// Fails both when the lookup reports an error and when it succeeds with a null pointer, so the
// result is never null. The callers cast the untyped pointer by the kind they asked for; kind and
// cast must stay matched.
void* handleObject(int32_t value, comlite::HandleKind kind, size_t index, const char* member) {
  auto r = comlite::HandleTable::instance().lookup(static_cast<uint32_t>(value), kind);
  if (!r) throw ArgumentError(hresult::invalidHandle, index, "The " + where(index, member) + ": " + r.error().message);
  if (!*r) throw ArgumentError(hresult::invalidHandle, index, "The " + where(index, member) + " names nothing");
  return *r;
}

platform::Dc& deviceContext(const comlite::Args& a, size_t index, const char* member) {
  return *static_cast<platform::Dc*>(handleObject(a.i4(index), comlite::HandleKind::DeviceContext, index, member));
}

platform::Bitmap& bitmap(const comlite::Args& a, size_t index, const char* member) {
  return *static_cast<platform::Bitmap*>(handleObject(a.i4(index), comlite::HandleKind::Bitmap, index, member));
}

mapengine::ShortStr engineText(const std::string& utf8) {
  // Converting before the cut matters: "é" takes two bytes in UTF-8 but one in Latin-1, so the
  // length limit falls on converted characters and not inside a UTF-8 sequence.
  const QByteArray latin1 = QString::fromUtf8(utf8.data(), qsizetype(utf8.size())).toLatin1();
  return mapengine::ShortStr(std::string_view(latin1.constData(), size_t(latin1.size())));
}

std::string hostText(std::string_view text) { return mapengine::EngineTextToUtf8(text); }

std::string hostText(const mapengine::ShortStr& text) { return hostText(text.view()); }

}  // namespace vexel
