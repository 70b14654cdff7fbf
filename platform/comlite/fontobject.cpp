#include "platform/comlite/fontobject.h"

#include <algorithm>
#include <cmath>

namespace comlite {

namespace {

HResult badValue(const std::string& text) { throw ComError(hresult::invalidArgument, text); }

}  // namespace

FontObject::FontObject() = default;

const Guid& FontObject::interfaceId() {
  static const Guid g = Guid::literal("{5C1E9A70-3D2B-4F61-8A47-2E0B9D6C4F01}");
  return g;
}

void FontObject::setDescription(const Description& d) {
  const Description old = d_;
  d_ = d;
  if (old.name != d.name) changed(kName);
  if (old.sizeScaled != d.sizeScaled) changed(kSize);
  if (old.weight != d.weight) changed(kWeight);
  if (old.italic != d.italic) changed(kItalic);
  if (old.underline != d.underline) changed(kUnderline);
  if (old.strikethrough != d.strikethrough) changed(kStrikethrough);
  if (old.charset != d.charset) changed(kCharset);
}

const DispatchTable<FontObject>& FontObject::table() {
  static const DispatchTable<FontObject> t = [] {
    DispatchTable<FontObject> t("IFontDisp", interfaceId(), InterfaceDesc::Kind::DispatchOnly);
    t.property(
        kName, "Name", VarType::String,
        [](FontObject& f, Variant& out) {
          out = Variant(f.d_.name);
          return hresult::ok;
        },
        [](FontObject& f, const Variant& v) {
          const std::string& name = v.str();
          if (name.empty() || name.size() > 31) return badValue("A font name has 1 to 31 characters");
          if (name != f.d_.name) {
            f.d_.name = name;
            f.changed(kName);
          }
          return hresult::ok;
        });
    t.property(
        kSize, "Size", VarType::Currency,
        [](FontObject& f, Variant& out) {
          out = Variant::currency(f.d_.sizeScaled);
          return hresult::ok;
        },
        [](FontObject& f, const Variant& v) {
          const int64_t s = v.currencyScaled();
          if (s <= 0 || s > 3000 * 10000LL) return badValue("A font size is more than 0 and at most 3000 points");
          if (s != f.d_.sizeScaled) {
            f.d_.sizeScaled = s;
            f.changed(kSize);
          }
          return hresult::ok;
        });
    t.property(
        kBold, "Bold", VarType::Bool,
        [](FontObject& f, Variant& out) {
          out = Variant::boolean(f.bold());
          return hresult::ok;
        },
        [](FontObject& f, const Variant& v) {
          const int16_t w = v.boolean() ? 700 : 400;
          if (w != f.d_.weight) {
            f.d_.weight = w;
            f.changed(kBold);
            f.changed(kWeight);
          }
          return hresult::ok;
        });
    auto flag = [&t](DispId id, const char* name, bool Description::*field) {
      t.property(
          id, name, VarType::Bool,
          [field](FontObject& f, Variant& out) {
            out = Variant::boolean(f.d_.*field);
            return hresult::ok;
          },
          [field, id](FontObject& f, const Variant& v) {
            if (v.boolean() != f.d_.*field) {
              f.d_.*field = v.boolean();
              f.changed(id);
            }
            return hresult::ok;
          });
    };
    flag(kItalic, "Italic", &Description::italic);
    flag(kUnderline, "Underline", &Description::underline);
    flag(kStrikethrough, "Strikethrough", &Description::strikethrough);
    t.property(
        kWeight, "Weight", VarType::I2,
        [](FontObject& f, Variant& out) {
          out = Variant::i2(f.d_.weight);
          return hresult::ok;
        },
        [](FontObject& f, const Variant& v) {
          const int64_t w = v.integer();
          if (w < 1 || w > 1000) return badValue("A font weight is 1 to 1000");
          if (w != f.d_.weight) {
            const bool wasBold = f.bold();
            f.d_.weight = int16_t(w);
            f.changed(kWeight);
            if (wasBold != f.bold()) f.changed(kBold);
          }
          return hresult::ok;
        });
    t.property(
        kCharset, "Charset", VarType::I2,
        [](FontObject& f, Variant& out) {
          out = Variant::i2(f.d_.charset);
          return hresult::ok;
        },
        [](FontObject& f, const Variant& v) {
          const int64_t c = v.integer();
          if (c < 0 || c > 255) return badValue("A character set is 0 to 255");
          if (c != f.d_.charset) {
            f.d_.charset = int16_t(c);
            f.changed(kCharset);
          }
          return hresult::ok;
        });
    return t;
  }();
  return t;
}

platform::Font FontObject::toFont(int pixelsPerInch) const {
  platform::Font f;
  f.face = d_.name;
  // A negative height is the em height: points × pixels per inch / 72, rounded.
  f.height = -int(std::lround(double(d_.sizeScaled) * pixelsPerInch / (72.0 * 10000.0)));
  if (f.height == 0) f.height = -1;
  f.weight = d_.weight;
  f.italic = d_.italic;
  f.underline = d_.underline;
  f.strikeOut = d_.strikethrough;
  return f;
}

FontObject::Description FontObject::fromFont(const platform::Font& font, int pixelsPerInch) {
  Description d;
  if (!font.face.empty()) d.name = font.face;
  if (font.height != 0 && pixelsPerInch > 0) {
    const double em = std::abs(font.height);
    d.sizeScaled = std::llround(em * 72.0 / pixelsPerInch * 10000.0);
  }
  d.weight = int16_t(font.weight > 0 ? font.weight : 400);
  d.italic = font.italic;
  d.underline = font.underline;
  d.strikethrough = font.strikeOut;
  return d;
}

QFont FontObject::toQFont() const {
  QFont q(QString::fromStdString(platform::resolveFontFace(d_.name)));
  q.setPointSizeF(points());
  q.setWeight(QFont::Weight(std::clamp<int>(d_.weight, 1, 1000)));
  q.setItalic(d_.italic);
  q.setUnderline(d_.underline);
  q.setStrikeOut(d_.strikethrough);
  return q;
}

}  // namespace comlite
