#pragma once
// A tagged value of the types an interface passes: numbers, currency, dates, texts, booleans,
// error codes, interface pointers and references to a caller's storage. Texts are UTF-8 and kept
// whole.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/comlite/export.h"
#include "platform/comlite/hresult.h"
#include "platform/comlite/unknown.h"

namespace comlite {

class Dispatch;

enum class VarType : uint16_t {
  Empty = 0,
  Null = 1,
  I2 = 2,
  I4 = 3,
  R4 = 4,
  R8 = 5,
  Currency = 6,  // 64-bit integer, value × 10000
  Date = 7,      // days since 1899-12-30, time of day as the fraction
  String = 8,
  Dispatch = 9,
  Error = 10,
  Bool = 11,
  Variant = 12,  // only as the target of a reference, or as a declared "any" type
  Unknown = 13,
  I1 = 16,
  UI1 = 17,
  UI2 = 18,
  UI4 = 19,
  I8 = 20,
  UI8 = 21,
};

COMLITE_API const char* typeName(VarType t);  // "I4", "String", ...

class COMLITE_API Variant {
 public:
  Variant() = default;
  Variant(int v) : type_(VarType::I4) { v_.i = v; }                // NOLINT
  Variant(double v) : type_(VarType::R8) { v_.d = v; }             // NOLINT
  Variant(bool v) : type_(VarType::Bool) { v_.i = v ? 1 : 0; }     // NOLINT
  Variant(const char* s) : type_(VarType::String), str_(s) {}      // NOLINT
  Variant(std::string s) : type_(VarType::String), str_(std::move(s)) {}  // NOLINT

  static Variant null();
  static Variant i1(int8_t v);
  static Variant i2(int16_t v);
  static Variant i4(int32_t v);
  static Variant i8(int64_t v);
  static Variant ui1(uint8_t v);
  static Variant ui2(uint16_t v);
  static Variant ui4(uint32_t v);
  static Variant ui8(uint64_t v);
  static Variant r4(float v);
  static Variant r8(double v);
  static Variant currency(int64_t scaled);  // 12.5 is currency(125000)
  static Variant date(double days);
  static Variant string(std::string s);
  static Variant boolean(bool v);
  static Variant error(HResult code);
  static Variant dispatch(ComPtr<Dispatch> d);
  static Variant unknown(ComPtr<Unknown> u);
  // A reference to storage the caller owns and keeps alive during the call.
  static Variant ref(int8_t* p);
  static Variant ref(int16_t* p);
  static Variant ref(int32_t* p);
  static Variant ref(int64_t* p);
  static Variant ref(uint8_t* p);
  static Variant ref(uint16_t* p);
  static Variant ref(uint32_t* p);
  static Variant ref(uint64_t* p);
  static Variant ref(float* p);
  static Variant ref(double* p);
  static Variant ref(bool* p);
  static Variant ref(std::string* p);
  static Variant ref(Variant* p);
  static Variant refCurrency(int64_t* p);
  static Variant refDate(double* p);

  VarType type() const { return type_; }
  bool isByRef() const { return byRef_; }
  bool isEmpty() const { return type_ == VarType::Empty && !byRef_; }
  bool isNull() const { return type_ == VarType::Null && !byRef_; }
  // "I4", "ByRef R8", ...
  std::string typeText() const;

  // Values of a by-value variant of the matching type; 0, "" or null for any other type.
  int64_t integer() const;        // I1..I8, UI1..UI4 (UI8 as its bits)
  uint64_t unsignedInteger() const;
  double real() const;            // R4, R8, Date
  int64_t currencyScaled() const;
  const std::string& str() const { return str_; }
  bool boolean() const { return type_ == VarType::Bool && v_.i != 0; }
  HResult errorCode() const { return type_ == VarType::Error ? static_cast<HResult>(v_.i) : 0; }
  ComPtr<Dispatch> dispatchValue() const;
  ComPtr<Unknown> unknownValue() const { return obj_; }
  void* refTarget() const { return byRef_ ? v_.p : nullptr; }
  // The double a by-reference R8 (directly or through a by-reference variant) points at.
  double* refR8() const;

  // The indirect copy: a reference becomes a copy of the value it refers to (through at most a
  // few levels of referenced variants); values are copied as they are. badVarType for a
  // reference chain deeper than that or a null reference.
  HResult dereferenced(Variant& out) const;
  // Writes `value`, converted to the referenced type, into the storage this reference points at.
  HResult assignThroughRef(const Variant& value) const;

  // Exact comparison of type and value (references compare their targets' addresses).
  friend COMLITE_API bool operator==(const Variant& a, const Variant& b);

 private:
  union Storage {
    int64_t i;
    uint64_t u;
    double d;
    void* p;
  };
  VarType type_ = VarType::Empty;
  bool byRef_ = false;
  Storage v_{};
  std::string str_;
  ComPtr<Unknown> obj_;
  friend COMLITE_API HResult convert(const Variant& in, VarType to, Variant& out);
};

// The standard conversion of a value to `to`:
// - references are read first (indirect copy);
// - Empty is 0, "" or false; Null converts only to Null (typeMismatch otherwise);
// - reals to integers round half to even; values outside the target's range give overflow;
// - texts to numbers are read in the C locale with surrounding blanks allowed ("True"/"False"
//   also read as booleans); anything else in the text gives typeMismatch, a number too large for
//   a double gives overflow;
// - booleans are -1 and 0 as numbers, "True" and "False" as texts; non-zero numbers are true;
// - dates are the day count as a real; texts "YYYY-MM-DD[ HH:MM:SS]" read as dates; a date
//   outside the years 100 to 9999 has no text (overflow);
// - an error code converts only to Error; interface pointers convert to each other by
//   queryInterface, and a dispatch object to a value through its default (DISPID 0) property;
// - to Variant is the indirect copy itself.
COMLITE_API HResult convert(const Variant& in, VarType to, Variant& out);

// Half-to-even rounding used by every real-to-integer conversion.
COMLITE_API double roundHalfEven(double v);

}  // namespace comlite
