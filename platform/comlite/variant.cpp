#include "platform/comlite/variant.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <limits>

#include "platform/comlite/dispatch.h"
#include "platform/core/calendar.h"
#include "platform/core/numbers.h"

namespace comlite {

namespace {

constexpr int kMaxRefDepth = 4;
constexpr int64_t kDateZeroDays = -25569;  // 1899-12-30 counted from 1970-01-01
constexpr double kMinDate = -657434.0;     // 0100-01-01
constexpr double kMaxDate = 2958465.99999999;  // 9999-12-31 23:59:59

bool isIntegerType(VarType t) {
  switch (t) {
    case VarType::I1: case VarType::I2: case VarType::I4: case VarType::I8:
    case VarType::UI1: case VarType::UI2: case VarType::UI4: case VarType::UI8:
      return true;
    default:
      return false;
  }
}

bool isSigned(VarType t) {
  return t == VarType::I1 || t == VarType::I2 || t == VarType::I4 || t == VarType::I8;
}

void integerRange(VarType t, int64_t& lo, uint64_t& hi) {
  switch (t) {
    case VarType::I1: lo = INT8_MIN; hi = INT8_MAX; break;
    case VarType::I2: lo = INT16_MIN; hi = INT16_MAX; break;
    case VarType::I4: lo = INT32_MIN; hi = INT32_MAX; break;
    case VarType::I8: lo = INT64_MIN; hi = INT64_MAX; break;
    case VarType::UI1: lo = 0; hi = UINT8_MAX; break;
    case VarType::UI2: lo = 0; hi = UINT16_MAX; break;
    case VarType::UI4: lo = 0; hi = UINT32_MAX; break;
    default: lo = 0; hi = UINT64_MAX; break;
  }
}

std::string lowerAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\n' || s.front() == '\r'))
    s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

// A number read from a text: exact when it is a whole number that fits 64 bits.
struct ParsedNumber {
  bool isInteger = false;
  int64_t integer = 0;
  uint64_t unsignedValue = 0;
  bool isUnsigned = false;
  double real = 0;
};

HResult parseNumber(std::string_view text, ParsedNumber& out) {
  text = trimmed(text);
  if (text.empty()) return hresult::typeMismatch;
  if (auto i = platform::parseInt(text)) {
    out.isInteger = true;
    out.integer = *i;
    out.real = static_cast<double>(*i);
    return hresult::ok;
  }
  std::string_view digits = text;
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  uint64_t u = 0;
  auto [uend, uec] = std::from_chars(digits.data(), digits.data() + digits.size(), u);
  if (uec == std::errc() && uend == digits.data() + digits.size()) {
    out.isUnsigned = true;
    out.unsignedValue = u;
    out.real = static_cast<double>(u);
    return hresult::ok;
  }
  if (auto d = platform::parseDouble(text)) {
    out.real = *d;
    return hresult::ok;
  }
  // Tell a well-formed number that is too large from a text that is no number at all.
  double probe = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), probe,
                                   std::chars_format::general);
  if (ec == std::errc::result_out_of_range && end == digits.data() + digits.size()) {
    // Tiny values underflow to zero rather than overflow.
    const auto e = digits.find_first_of("eE");
    if (e != std::string_view::npos && e + 1 < digits.size() && digits[e + 1] == '-') {
      out.real = 0;
      return hresult::ok;
    }
    return hresult::overflow;
  }
  return hresult::typeMismatch;
}

HResult parseDateText(std::string_view text, double& days) {
  text = trimmed(text);
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
  auto num = [&](size_t& pos, size_t width, int& v) {
    if (pos + width > text.size()) return false;
    v = 0;
    for (size_t i = 0; i < width; ++i) {
      const char c = text[pos + i];
      if (c < '0' || c > '9') return false;
      v = v * 10 + (c - '0');
    }
    pos += width;
    return true;
  };
  size_t pos = 0;
  if (!num(pos, 4, y) || pos >= text.size() || text[pos++] != '-' || !num(pos, 2, mo) ||
      pos >= text.size() || text[pos++] != '-' || !num(pos, 2, d))
    return hresult::typeMismatch;
  if (pos < text.size()) {
    if (text[pos] != ' ' && text[pos] != 'T') return hresult::typeMismatch;
    ++pos;
    if (!num(pos, 2, h) || pos >= text.size() || text[pos++] != ':' || !num(pos, 2, mi)) return hresult::typeMismatch;
    if (pos < text.size() && (text[pos++] != ':' || !num(pos, 2, s))) return hresult::typeMismatch;
    if (pos != text.size()) return hresult::typeMismatch;
  }
  if (!platform::isValidDate(y, mo, d) || !platform::isValidTime(h, mi, s)) return hresult::typeMismatch;
  const int64_t whole = platform::daysFromCivil(y, mo, d) - kDateZeroDays;
  const double fraction = (h * 3600 + mi * 60 + s) / 86400.0;
  // Before the zero day the time of day still counts forwards: -1.25 is 1899-12-29 06:00.
  days = whole < 0 ? static_cast<double>(whole) - fraction : static_cast<double>(whole) + fraction;
  if (days < kMinDate || days > kMaxDate) return hresult::overflow;
  return hresult::ok;
}

std::string formatDate(double days) {
  double whole = std::trunc(days);
  double fraction = std::fabs(days - whole);
  int64_t seconds = static_cast<int64_t>(std::llround(fraction * 86400.0));
  if (seconds >= 86400) {
    seconds -= 86400;
    whole += days < 0 ? -1 : 1;
  }
  const platform::CivilDate c = platform::civilFromDays(static_cast<int64_t>(whole) + kDateZeroDays);
  std::string out = platform::cformat("%04d-%02d-%02d", c.year, c.month, c.day);
  if (seconds > 0)
    out += platform::cformat(" %02d:%02d:%02d", int(seconds / 3600), int(seconds / 60 % 60), int(seconds % 60));
  return out;
}

std::string formatCurrency(int64_t scaled) {
  const bool negative = scaled < 0;
  const uint64_t magnitude = negative ? uint64_t(0) - static_cast<uint64_t>(scaled) : static_cast<uint64_t>(scaled);
  std::string out = negative ? "-" : "";
  out += std::to_string(magnitude / 10000);
  unsigned frac = static_cast<unsigned>(magnitude % 10000);
  if (frac) {
    std::string f = platform::cformat("%04u", frac);
    while (f.back() == '0') f.pop_back();
    out += "." + f;
  }
  return out;
}

std::string formatReal(double d, bool single) {
  if (d == 0) return "0";
  return platform::cformat(single ? "%.7G" : "%.15G", d);
}

// Integer division of a currency value by 10000, rounding half to even.
int64_t currencyToInteger(int64_t scaled) {
  int64_t q = scaled / 10000;
  int64_t r = scaled % 10000;
  if (r > 5000 || (r == 5000 && (q & 1))) ++q;
  if (r < -5000 || (r == -5000 && (q & 1))) --q;
  return q;
}

thread_local int t_defaultPropertyDepth = 0;

}  // namespace

double roundHalfEven(double v) {
  if (!std::isfinite(v)) return v;
  const double floorV = std::floor(v);
  const double diff = v - floorV;
  if (diff > 0.5) return floorV + 1;
  if (diff < 0.5) return floorV;
  return std::fmod(floorV, 2.0) == 0 ? floorV : floorV + 1;
}

const char* typeName(VarType t) {
  switch (t) {
    case VarType::Empty: return "Empty";
    case VarType::Null: return "Null";
    case VarType::I1: return "I1";
    case VarType::I2: return "I2";
    case VarType::I4: return "I4";
    case VarType::I8: return "I8";
    case VarType::UI1: return "UI1";
    case VarType::UI2: return "UI2";
    case VarType::UI4: return "UI4";
    case VarType::UI8: return "UI8";
    case VarType::R4: return "R4";
    case VarType::R8: return "R8";
    case VarType::Currency: return "Currency";
    case VarType::Date: return "Date";
    case VarType::String: return "String";
    case VarType::Dispatch: return "Dispatch";
    case VarType::Error: return "Error";
    case VarType::Bool: return "Bool";
    case VarType::Variant: return "Variant";
    case VarType::Unknown: return "Unknown";
  }
  return "?";
}

std::string Variant::typeText() const { return (byRef_ ? std::string("ByRef ") : std::string()) + typeName(type_); }

#define COMLITE_FACTORY(name, T, vt, field)  \
  Variant Variant::name(T v) {               \
    Variant x;                               \
    x.type_ = VarType::vt;                   \
    x.v_.field = v;                          \
    return x;                                \
  }
COMLITE_FACTORY(i1, int8_t, I1, i)
COMLITE_FACTORY(i2, int16_t, I2, i)
COMLITE_FACTORY(i4, int32_t, I4, i)
COMLITE_FACTORY(i8, int64_t, I8, i)
COMLITE_FACTORY(ui1, uint8_t, UI1, u)
COMLITE_FACTORY(ui2, uint16_t, UI2, u)
COMLITE_FACTORY(ui4, uint32_t, UI4, u)
COMLITE_FACTORY(ui8, uint64_t, UI8, u)
COMLITE_FACTORY(r8, double, R8, d)
COMLITE_FACTORY(currency, int64_t, Currency, i)
COMLITE_FACTORY(date, double, Date, d)
COMLITE_FACTORY(error, HResult, Error, i)
#undef COMLITE_FACTORY

Variant Variant::r4(float v) {
  Variant x;
  x.type_ = VarType::R4;
  x.v_.d = v;  // held widened; converts back exactly
  return x;
}
Variant Variant::null() {
  Variant x;
  x.type_ = VarType::Null;
  return x;
}
Variant Variant::string(std::string s) { return Variant(std::move(s)); }
Variant Variant::boolean(bool v) { return Variant(v); }
Variant Variant::dispatch(ComPtr<Dispatch> d) {
  Variant x;
  x.type_ = VarType::Dispatch;
  x.obj_ = ComPtr<Unknown>(static_cast<Unknown*>(d.get()));
  return x;
}
Variant Variant::unknown(ComPtr<Unknown> u) {
  Variant x;
  x.type_ = VarType::Unknown;
  x.obj_ = std::move(u);
  return x;
}

#define COMLITE_REF(T, vt)        \
  Variant Variant::ref(T* p) {    \
    Variant x;                    \
    x.type_ = VarType::vt;        \
    x.byRef_ = true;              \
    x.v_.p = p;                   \
    return x;                     \
  }
COMLITE_REF(int8_t, I1)
COMLITE_REF(int16_t, I2)
COMLITE_REF(int32_t, I4)
COMLITE_REF(int64_t, I8)
COMLITE_REF(uint8_t, UI1)
COMLITE_REF(uint16_t, UI2)
COMLITE_REF(uint32_t, UI4)
COMLITE_REF(uint64_t, UI8)
COMLITE_REF(float, R4)
COMLITE_REF(double, R8)
COMLITE_REF(bool, Bool)
COMLITE_REF(std::string, String)
COMLITE_REF(Variant, Variant)
#undef COMLITE_REF
Variant Variant::refCurrency(int64_t* p) {
  Variant x = ref(p);
  x.type_ = VarType::Currency;
  return x;
}
Variant Variant::refDate(double* p) {
  Variant x = ref(p);
  x.type_ = VarType::Date;
  return x;
}

int64_t Variant::integer() const {
  if (byRef_) return 0;
  if (type_ == VarType::UI1 || type_ == VarType::UI2 || type_ == VarType::UI4 || type_ == VarType::UI8)
    return static_cast<int64_t>(v_.u);
  return isIntegerType(type_) ? v_.i : 0;
}
uint64_t Variant::unsignedInteger() const {
  if (byRef_ || !isIntegerType(type_)) return 0;
  return isSigned(type_) ? static_cast<uint64_t>(v_.i) : v_.u;
}
double Variant::real() const {
  return !byRef_ && (type_ == VarType::R4 || type_ == VarType::R8 || type_ == VarType::Date) ? v_.d : 0.0;
}
int64_t Variant::currencyScaled() const { return !byRef_ && type_ == VarType::Currency ? v_.i : 0; }
ComPtr<Dispatch> Variant::dispatchValue() const {
  if (byRef_ || type_ != VarType::Dispatch) return {};
  return ComPtr<Dispatch>(static_cast<Dispatch*>(obj_.get()));
}

double* Variant::refR8() const {
  if (!byRef_ || !v_.p) return nullptr;
  if (type_ == VarType::R8) return static_cast<double*>(v_.p);
  if (type_ == VarType::Variant) {
    Variant* inner = static_cast<Variant*>(v_.p);
    if (inner->byRef_) return inner->refR8();
    if (inner->type_ == VarType::R8) return &inner->v_.d;
  }
  return nullptr;
}

HResult Variant::dereferenced(Variant& out) const {
  const Variant* cur = this;
  for (int depth = 0; depth <= kMaxRefDepth; ++depth) {
    if (!cur->byRef_) {
      out = *cur;
      return hresult::ok;
    }
    void* p = cur->v_.p;
    if (!p) return hresult::badVarType;
    Variant x;
    x.type_ = cur->type_;
    switch (cur->type_) {
      case VarType::I1: x.v_.i = *static_cast<int8_t*>(p); break;
      case VarType::I2: x.v_.i = *static_cast<int16_t*>(p); break;
      case VarType::I4: x.v_.i = *static_cast<int32_t*>(p); break;
      case VarType::I8: case VarType::Currency: x.v_.i = *static_cast<int64_t*>(p); break;
      case VarType::UI1: x.v_.u = *static_cast<uint8_t*>(p); break;
      case VarType::UI2: x.v_.u = *static_cast<uint16_t*>(p); break;
      case VarType::UI4: x.v_.u = *static_cast<uint32_t*>(p); break;
      case VarType::UI8: x.v_.u = *static_cast<uint64_t*>(p); break;
      case VarType::R4: x.v_.d = *static_cast<float*>(p); break;
      case VarType::R8: case VarType::Date: x.v_.d = *static_cast<double*>(p); break;
      case VarType::Bool: x.v_.i = *static_cast<bool*>(p) ? 1 : 0; break;
      case VarType::String: x.str_ = *static_cast<std::string*>(p); break;
      case VarType::Variant:
        cur = static_cast<Variant*>(p);
        continue;
      default:
        return hresult::badVarType;
    }
    out = std::move(x);
    return hresult::ok;
  }
  return hresult::badVarType;
}

HResult Variant::assignThroughRef(const Variant& value) const {
  if (!byRef_ || !v_.p) return hresult::badVarType;
  void* p = v_.p;
  if (type_ == VarType::Variant) {
    Variant copy;
    if (HResult h = value.dereferenced(copy); failed(h)) return h;
    *static_cast<Variant*>(p) = std::move(copy);
    return hresult::ok;
  }
  Variant c;
  if (HResult h = convert(value, type_, c); failed(h)) return h;
  switch (type_) {
    case VarType::I1: *static_cast<int8_t*>(p) = static_cast<int8_t>(c.v_.i); break;
    case VarType::I2: *static_cast<int16_t*>(p) = static_cast<int16_t>(c.v_.i); break;
    case VarType::I4: *static_cast<int32_t*>(p) = static_cast<int32_t>(c.v_.i); break;
    case VarType::I8: case VarType::Currency: *static_cast<int64_t*>(p) = c.v_.i; break;
    case VarType::UI1: *static_cast<uint8_t*>(p) = static_cast<uint8_t>(c.v_.u); break;
    case VarType::UI2: *static_cast<uint16_t*>(p) = static_cast<uint16_t>(c.v_.u); break;
    case VarType::UI4: *static_cast<uint32_t*>(p) = static_cast<uint32_t>(c.v_.u); break;
    case VarType::UI8: *static_cast<uint64_t*>(p) = c.v_.u; break;
    case VarType::R4: *static_cast<float*>(p) = static_cast<float>(c.v_.d); break;
    case VarType::R8: case VarType::Date: *static_cast<double*>(p) = c.v_.d; break;
    case VarType::Bool: *static_cast<bool*>(p) = c.v_.i != 0; break;
    case VarType::String: *static_cast<std::string*>(p) = c.str_; break;
    default: return hresult::badVarType;
  }
  return hresult::ok;
}

bool operator==(const Variant& a, const Variant& b) {
  if (a.type_ != b.type_ || a.byRef_ != b.byRef_) return false;
  if (a.byRef_) return a.v_.p == b.v_.p;
  switch (a.type_) {
    case VarType::Empty: case VarType::Null: return true;
    case VarType::String: return a.str_ == b.str_;
    case VarType::Dispatch: case VarType::Unknown: return a.obj_ == b.obj_;
    case VarType::R4: case VarType::R8: case VarType::Date: return a.v_.d == b.v_.d;
    default: return a.v_.i == b.v_.i;
  }
}

namespace {

// A source value reduced to one of a few kinds.
struct Source {
  enum Kind { Integer, Unsigned, Real, Currency, Text, Empty } kind = Empty;
  int64_t i = 0;
  uint64_t u = 0;
  double d = 0;
};

HResult toInteger(const Source& s, VarType to, Variant& out, int64_t& si, uint64_t& ui) {
  (void)out;
  int64_t lo = 0;
  uint64_t hi = 0;
  integerRange(to, lo, hi);
  const bool sign = isSigned(to);
  switch (s.kind) {
    case Source::Empty:
      si = 0;
      ui = 0;
      return hresult::ok;
    case Source::Integer:
      if (s.i < lo || (s.i >= 0 && static_cast<uint64_t>(s.i) > hi)) return hresult::overflow;
      si = s.i;
      ui = static_cast<uint64_t>(s.i);
      return hresult::ok;
    case Source::Unsigned:
      if (s.u > hi) return hresult::overflow;
      si = static_cast<int64_t>(s.u);
      ui = s.u;
      return hresult::ok;
    case Source::Currency: {
      Source n;
      n.kind = Source::Integer;
      n.i = currencyToInteger(s.i);
      return toInteger(n, to, out, si, ui);
    }
    case Source::Real: {
      const double r = roundHalfEven(s.d);
      if (!std::isfinite(r)) return hresult::overflow;
      if (sign) {
        if (r < static_cast<double>(lo) || r >= 9223372036854775808.0 || r > static_cast<double>(hi))
          return hresult::overflow;
        si = static_cast<int64_t>(r);
        ui = static_cast<uint64_t>(si);
      } else {
        if (r < 0 || r >= 18446744073709551616.0 || r > static_cast<double>(hi)) return hresult::overflow;
        ui = static_cast<uint64_t>(r);
        si = static_cast<int64_t>(ui);
      }
      return hresult::ok;
    }
    case Source::Text:
      break;
  }
  return hresult::typeMismatch;
}

double sourceReal(const Source& s) {
  switch (s.kind) {
    case Source::Integer: return static_cast<double>(s.i);
    case Source::Unsigned: return static_cast<double>(s.u);
    case Source::Currency: return static_cast<double>(s.i) / 10000.0;
    case Source::Real: return s.d;
    default: return 0.0;
  }
}

}  // namespace

HResult convert(const Variant& inRef, VarType to, Variant& out) {
  Variant in;
  if (HResult h = inRef.dereferenced(in); failed(h)) return h;
  if (to == VarType::Variant) {
    out = std::move(in);
    return hresult::ok;
  }
  const VarType from = in.type_;
  if (from == to) {
    out = std::move(in);
    return hresult::ok;
  }
  if (to == VarType::Empty) {
    out = Variant();
    return hresult::ok;
  }
  if (from == VarType::Null) return to == VarType::Null ? (out = in, hresult::ok) : hresult::typeMismatch;
  if (to == VarType::Null) return from == VarType::Empty ? (out = Variant::null(), hresult::ok) : hresult::typeMismatch;
  if (from == VarType::Error || to == VarType::Error) return hresult::typeMismatch;

  if (from == VarType::Dispatch || from == VarType::Unknown) {
    if (to == VarType::Dispatch || to == VarType::Unknown) {
      if (!in.obj_) {
        out = Variant();
        out.type_ = to;
        return hresult::ok;
      }
      if (to == VarType::Unknown) {
        out = Variant::unknown(in.obj_);
        return hresult::ok;
      }
      ComPtr<Dispatch> d = in.obj_.as<Dispatch>();
      if (!d) return hresult::typeMismatch;
      out = Variant::dispatch(d);
      return hresult::ok;
    }
    // A dispatch object stands for its default property.
    ComPtr<Dispatch> d = in.obj_ ? in.obj_.as<Dispatch>() : ComPtr<Dispatch>();
    if (!d || t_defaultPropertyDepth > kMaxRefDepth) return hresult::typeMismatch;
    Variant value;
    ++t_defaultPropertyDepth;
    std::vector<Variant> none;
    HResult h = d->invoke(kDispIdValue, kInvokePropGet | kInvokeMethod, none, &value, nullptr);
    if (succeeded(h)) h = convert(value, to, out);
    --t_defaultPropertyDepth;
    return failed(h) && h != hresult::overflow ? hresult::typeMismatch : h;
  }
  if (to == VarType::Dispatch || to == VarType::Unknown) return hresult::typeMismatch;

  // Reduce the source.
  Source s;
  switch (from) {
    case VarType::Empty: s.kind = Source::Empty; break;
    case VarType::I1: case VarType::I2: case VarType::I4: case VarType::I8:
      s.kind = Source::Integer;
      s.i = in.v_.i;
      break;
    case VarType::UI1: case VarType::UI2: case VarType::UI4: case VarType::UI8:
      s.kind = Source::Unsigned;
      s.u = in.v_.u;
      break;
    case VarType::Bool:
      s.kind = Source::Integer;
      s.i = in.v_.i ? -1 : 0;
      break;
    case VarType::R4: case VarType::R8: case VarType::Date:
      s.kind = Source::Real;
      s.d = in.v_.d;
      break;
    case VarType::Currency:
      s.kind = Source::Currency;
      s.i = in.v_.i;
      break;
    case VarType::String:
      s.kind = Source::Text;
      break;
    default:
      return hresult::badVarType;
  }

  if (to == VarType::String) {
    Variant r;
    switch (from) {
      case VarType::Empty: r = Variant(std::string()); break;
      case VarType::Bool: r = Variant(std::string(in.v_.i ? "True" : "False")); break;
      case VarType::I1: case VarType::I2: case VarType::I4: case VarType::I8: r = Variant(std::to_string(in.v_.i)); break;
      case VarType::UI1: case VarType::UI2: case VarType::UI4: case VarType::UI8: r = Variant(std::to_string(in.v_.u)); break;
      case VarType::R4: r = Variant(formatReal(in.v_.d, true)); break;
      case VarType::R8: r = Variant(formatReal(in.v_.d, false)); break;
      case VarType::Date:
        // A day number outside the calendar's years (or no number) has no text.
        if (!(in.v_.d >= kMinDate && in.v_.d <= kMaxDate)) return hresult::overflow;
        r = Variant(formatDate(in.v_.d));
        break;
      case VarType::Currency: r = Variant(formatCurrency(in.v_.i)); break;
      default: return hresult::typeMismatch;
    }
    out = std::move(r);
    return hresult::ok;
  }

  if (s.kind == Source::Text) {
    if (to == VarType::Bool) {
      const std::string w = lowerAscii(trimmed(in.str_));
      if (w == "true" || w == "#true#") return out = Variant(true), hresult::ok;
      if (w == "false" || w == "#false#") return out = Variant(false), hresult::ok;
    }
    if (to == VarType::Date) {
      double days = 0;
      const HResult h = parseDateText(in.str_, days);
      if (succeeded(h)) return out = Variant::date(days), hresult::ok;
      if (h == hresult::overflow) return h;
    }
    ParsedNumber n;
    if (HResult h = parseNumber(in.str_, n); failed(h)) return h;
    if (n.isInteger) {
      s.kind = Source::Integer;
      s.i = n.integer;
    } else if (n.isUnsigned) {
      s.kind = Source::Unsigned;
      s.u = n.unsignedValue;
    } else {
      s.kind = Source::Real;
      s.d = n.real;
    }
  }

  Variant r;
  r.type_ = to;
  switch (to) {
    case VarType::I1: case VarType::I2: case VarType::I4: case VarType::I8:
    case VarType::UI1: case VarType::UI2: case VarType::UI4: case VarType::UI8: {
      int64_t si = 0;
      uint64_t ui = 0;
      if (HResult h = toInteger(s, to, r, si, ui); failed(h)) return h;
      if (isSigned(to)) r.v_.i = si;
      else r.v_.u = ui;
      break;
    }
    case VarType::R8:
      r.v_.d = sourceReal(s);
      break;
    case VarType::R4: {
      const double d = sourceReal(s);
      if (std::fabs(d) > FLT_MAX) return hresult::overflow;
      r.v_.d = static_cast<float>(d);
      break;
    }
    case VarType::Date: {
      const double d = sourceReal(s);
      if (d < kMinDate || d > kMaxDate) return hresult::overflow;
      r.v_.d = d;
      break;
    }
    case VarType::Currency: {
      if (s.kind == Source::Currency) {
        r.v_.i = s.i;
        break;
      }
      if (s.kind == Source::Integer || s.kind == Source::Unsigned || s.kind == Source::Empty) {
        const bool neg = s.kind == Source::Integer && s.i < 0;
        const uint64_t mag = s.kind == Source::Unsigned ? s.u
                             : neg ? uint64_t(0) - static_cast<uint64_t>(s.i) : static_cast<uint64_t>(s.i);
        if (mag > static_cast<uint64_t>(INT64_MAX) / 10000) return hresult::overflow;
        r.v_.i = (neg ? -1 : 1) * static_cast<int64_t>(mag * 10000);
        break;
      }
      const double scaled = roundHalfEven(s.d * 10000.0);
      if (!(scaled >= -9223372036854775808.0 && scaled < 9223372036854775808.0)) return hresult::overflow;
      r.v_.i = static_cast<int64_t>(scaled);
      break;
    }
    case VarType::Bool:
      r.v_.i = (s.kind == Source::Real || s.kind == Source::Currency ? sourceReal(s) != 0
                : s.kind == Source::Unsigned                          ? s.u != 0
                                                                      : s.i != 0)
                   ? 1
                   : 0;
      break;
    default:
      return hresult::badVarType;
  }
  out = std::move(r);
  return hresult::ok;
}

}  // namespace comlite
