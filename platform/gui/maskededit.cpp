#include "platform/gui/maskededit.h"

#include <mutex>

#include "platform/gui/controlset.h"

namespace platform {
namespace {

// Characters that Qt's input masks read as commands; as literals they need a backslash.
bool qtSpecial(QChar c) { return QStringLiteral("AaNnXx90Dd#HhBb><![]{}\\").contains(c); }

void splitMask(const QString& mask, QString& body, bool& keep, QChar& blank) {
  body = mask;
  keep = true;
  blank = QLatin1Char('_');
  // The last two ";" fields are the options when they look like options: "1" or "0", one character.
  const QStringList parts = mask.split(QLatin1Char(';'));
  if (parts.size() >= 3 && parts[parts.size() - 1].size() == 1 && (parts[parts.size() - 2] == "0" || parts[parts.size() - 2] == "1")) {
    blank = parts.back()[0];
    keep = parts[parts.size() - 2] == "1";
    body = parts.mid(0, parts.size() - 2).join(QLatin1Char(';'));
  } else if (parts.size() >= 2 && (parts.back() == "0" || parts.back() == "1")) {
    keep = parts.back() == "1";
    body = parts.mid(0, parts.size() - 1).join(QLatin1Char(';'));
  }
}

}  // namespace

MaskedEdit::ParsedMask MaskedEdit::parseMask(const QString& mask) {
  ParsedMask m;
  QString body;
  splitMask(mask, body, m.keepLiterals, m.blank);
  int i = 0;
  if (body.startsWith(QLatin1Char('!'))) i = 1;
  for (; i < body.size(); ++i) {
    const QChar c = body[i];
    QChar qt;
    switch (c.unicode()) {
      case '0': qt = QLatin1Char('9'); break;
      case '9': qt = QLatin1Char('0'); break;
      case 'L': qt = QLatin1Char('A'); break;
      case 'l': qt = QLatin1Char('a'); break;
      case 'A': qt = QLatin1Char('N'); break;
      case 'a': qt = QLatin1Char('n'); break;
      default: break;
    }
    if (!qt.isNull()) {
      m.qt += qt;
      m.literalFlags += QLatin1Char('.');
      continue;
    }
    QChar literal = c;
    if (c == QLatin1Char('\\') && i + 1 < body.size()) literal = body[++i];
    if (qtSpecial(literal)) m.qt += QLatin1Char('\\');
    m.qt += literal;
    m.literalFlags += QLatin1Char('L');
  }
  return m;
}

MaskedEdit::MaskedEdit(const QString& mask, QWidget* parent) : QLineEdit(parent) { setEditMask(mask); }

QString MaskedEdit::toQtMask(const QString& mask, QChar* blank, bool* keepLiterals) {
  const ParsedMask m = parseMask(mask);
  if (blank) *blank = m.blank;
  if (keepLiterals) *keepLiterals = m.keepLiterals;
  return m.qt;
}

void MaskedEdit::setEditMask(const QString& mask) {
  mask_ = mask;
  parsed_ = parseMask(mask);
  setInputMask(parsed_.qt.isEmpty() ? QString() : parsed_.qt + QLatin1Char(';') + parsed_.blank);
}

QString MaskedEdit::maskedText() const {
  // Qt shows every position of a mask, a blank one as the blank character.
  return displayText();
}

QString MaskedEdit::savedText() const {
  const QString shown = maskedText();
  QString out;
  for (int i = 0; i < shown.size(); ++i) {
    const bool literal = i < parsed_.literalFlags.size() && parsed_.literalFlags[i] == QLatin1Char('L');
    if (literal && !parsed_.keepLiterals) continue;
    out += !literal && shown[i] == parsed_.blank ? QChar(' ') : shown[i];
  }
  return out;
}

void MaskedEdit::registerClass() {
  static std::once_flag once;
  std::call_once(once, [] {
    registerControlClass(kClassName, [](QWidget* parent, std::function<void(Notify)> notify) -> QWidget* {
      auto* e = new MaskedEdit({}, parent);
      connect(e, &QLineEdit::textChanged, e, [notify] { notify(Notify::Changed); });
      return e;
    });
  });
}

MaskedEdit* MaskedEdit::of(const DialogItem& item) { return qobject_cast<MaskedEdit*>(item.widget()); }

}  // namespace platform
