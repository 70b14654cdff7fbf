#pragma once
// How the control's members read their arguments beyond what the dispatch table converts:
// coordinates in degrees from any numeric VARIANT, 16-bit item ids, enumerations, host handles,
// and texts for the engine (its 8-bit code page, cut at 255 bytes) and back. A value that does
// not fit fails the call with the argument's index, never acting on a wrapped value.
#include <cstdint>
#include <string>

#include "mapcontrol/engine/shortstr.h"
#include "platform/comlite/handletable.h"
#include "platform/comlite/membertable.h"

namespace platform {
class Dc;
class Bitmap;
}  // namespace platform

namespace vexel {

// A coordinate VARIANT (already dereferenced): I2, I4, R4, R8 and DATE by their value, CURRENCY
// divided by 10000, anything else through the standard conversion to R8. A text that is no number
// fails with a type mismatch, a value without a finite number of degrees with an overflow.
double coordinate(const comlite::Args& a, size_t index, const char* member);
double coordinateValue(const comlite::Variant& v, size_t index, const char* member);
// An item id: 0..65535, else an overflow.
uint16_t itemId(const comlite::Args& a, size_t index, const char* member);
// An enumeration value as the interface passes it: 0..255, else an overflow.
int32_t enumeration(int64_t value, size_t index, const char* member);
// The object behind a host handle of the kind, else an invalid-handle failure.
platform::Dc& deviceContext(const comlite::Args& a, size_t index, const char* member);
platform::Bitmap& bitmap(const comlite::Args& a, size_t index, const char* member);
void* handleObject(int32_t value, comlite::HandleKind kind, size_t index, const char* member);

// UTF-8 to the engine's 8-bit text (Latin-1; characters it lacks become "?"), cut to 255 bytes.
mapengine::ShortStr engineText(const std::string& utf8);
// The engine's text as UTF-8, as its drawing shows it (UTF-8 kept, other bytes read as Latin-1).
std::string hostText(const mapengine::ShortStr& text);
std::string hostText(std::string_view text);

}  // namespace vexel
