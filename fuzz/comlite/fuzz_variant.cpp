// Texts converted to every variant type: the arguments a late-bound caller passes as strings.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/comlite/variant.h"

using comlite::VarType;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const comlite::Variant in(text);
  for (VarType to : {VarType::I1, VarType::I2, VarType::I4, VarType::I8, VarType::UI1, VarType::UI2, VarType::UI4,
                     VarType::UI8, VarType::R4, VarType::R8, VarType::Currency, VarType::Date, VarType::Bool,
                     VarType::String, VarType::Null, VarType::Error, VarType::Dispatch}) {
    comlite::Variant out;
    const comlite::HResult h = comlite::convert(in, to, out);
    if (h != comlite::hresult::ok) {
      if (h != comlite::hresult::typeMismatch && h != comlite::hresult::overflow) std::abort();
      continue;
    }
    if (out.type() != to) std::abort();
    // A number that was read converts back to a text and again to the same type.
    comlite::Variant back, again;
    if (comlite::convert(out, VarType::String, back) == comlite::hresult::ok &&
        to != VarType::Date && comlite::convert(back, to, again) != comlite::hresult::ok)
      std::abort();
  }
  return 0;
}
