#pragma once
// The standard font object a control hands out for its `Font` property: a dispatch object with
// the font's name, size in points (currency), bold, italic, underline, strikethrough, weight and
// character set at their usual DISPIDs (0 Name, 2 Size, 3 Bold, 4 Italic, 5 Underline,
// 6 Strikethrough, 7 Weight, 8 Charset). Bold and Weight follow each other (bold is a weight of
// 600 or more). The control hears of each change through `setOnChange` and draws with
// `toFont` (a logical font for a `Dc`) or `toQFont`.
//
// Bad values fail with error information: an empty name or one longer than 31 characters, a
// size that is not positive or above 3000 points, a weight outside 1..1000.
#include <QFont>

#include <cstdint>
#include <functional>
#include <string>

#include "platform/comlite/export.h"
#include "platform/comlite/membertable.h"
#include "platform/draw/gdiobjects.h"

namespace comlite {

class COMLITE_API FontObject : public DispatchObject<FontObject> {
 public:
  enum DispIds : DispId {
    kName = 0,
    kSize = 2,
    kBold = 3,
    kItalic = 4,
    kUnderline = 5,
    kStrikethrough = 6,
    kWeight = 7,
    kCharset = 8,
  };

  struct Description {
    std::string name = "MS Sans Serif";
    int64_t sizeScaled = 82500;  // points × 10000 (8.25 points)
    bool italic = false;
    bool underline = false;
    bool strikethrough = false;
    int16_t weight = 400;
    int16_t charset = 0;
    bool operator==(const Description&) const = default;
  };

  FontObject();
  explicit FontObject(Description d) : d_(std::move(d)) {}

  static const DispatchTable<FontObject>& table();
  static const Guid& interfaceId();

  const Description& description() const { return d_; }
  void setDescription(const Description& d);
  double points() const { return double(d_.sizeScaled) / 10000.0; }
  bool bold() const { return d_.weight >= 600; }

  // Called with the DISPID of each property that changed.
  void setOnChange(std::function<void(DispId)> onChange) { onChange_ = std::move(onChange); }

  // The logical font of this font on a device of `pixelsPerInch` (a negative height: the em).
  platform::Font toFont(int pixelsPerInch) const;
  static Description fromFont(const platform::Font& font, int pixelsPerInch);
  QFont toQFont() const;

 private:
  void changed(DispId id) {
    if (onChange_) onChange_(id);
  }

  Description d_;
  std::function<void(DispId)> onChange_;
};

}  // namespace comlite
