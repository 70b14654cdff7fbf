#pragma once
// A one-line edit whose text follows an edit mask, in the notation the programs' forms use:
//   "0" a digit that must be typed, "9" a digit that may stay blank, "L" / "l" a letter (needed /
//   optional), "A" / "a" a letter or digit (needed / optional), "\" makes the next character a
//   literal, every other character is a literal; a leading "!" is accepted and ignored. After the
//   mask, ";1" keeps the literals in the saved text (";0" drops them) and a second ";" field names
//   the character shown in a blank position (default "_").
// `maskedText` is the text as shown: literals and the blank character in every empty position,
// so that fixed character positions hold fixed parts (as "( 510 )  444 - 1234").
//
// In a dialog template it is the control class "MaskEdit" (ControlKind::Custom); the mask is set
// afterwards (`MaskedEdit::of(item)->setEditMask(...)`).
#include <QLineEdit>

#include "platform/gui/dialogitem.h"

namespace platform {

class MaskedEdit : public QLineEdit {
  Q_OBJECT

 public:
  static constexpr const char* kClassName = "MaskEdit";

  explicit MaskedEdit(const QString& mask = {}, QWidget* parent = nullptr);

  void setEditMask(const QString& mask);
  QString editMask() const { return mask_; }
  QChar blankChar() const { return parsed_.blank; }
  bool keepsLiterals() const { return parsed_.keepLiterals; }

  // The text as shown: literals kept, a blank character in every empty position.
  QString maskedText() const;
  // The text to save: without the literals when the mask says so, blanks as spaces.
  QString savedText() const;
  // Whether every position that needs a character has one.
  bool complete() const { return hasAcceptableInput(); }

  // The mask in Qt's input-mask notation (for tests and for the curious).
  static QString toQtMask(const QString& mask, QChar* blank = nullptr, bool* keepLiterals = nullptr);

  static void registerClass();
  static MaskedEdit* of(const DialogItem& item);

 private:
  // A mask as read once, kept for savedText and the accessors.
  struct ParsedMask {
    QString qt;            // Qt's notation, without the blank field
    QString literalFlags;  // per shown position: 'L' literal, '.' input
    QChar blank = QLatin1Char('_');
    bool keepLiterals = true;
  };
  static ParsedMask parseMask(const QString& mask);

  QString mask_;
  ParsedMask parsed_;
};

}  // namespace platform
