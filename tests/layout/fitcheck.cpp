/*
 * Finds texts that do not fit their widgets and siblings that collide, and returns them as Problem
 * records. check() builds a Checker for one pass: run() flattens the visible tree with collect(),
 * takes each widget by itself in checkText(), then compares siblings pair by pair in
 * checkSiblings(). Needed and given sizes of texts meet in compare(), and what fails ends up in
 * problems_ through add(). The sibling checks rest on the template rectangle kept as a widget
 * property, so a widget without one is only measured for its text. Sizes are read as they stand,
 * so the window has to be laid out before check() is called.
 */
#include "fitcheck.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QStyleOptionGroupBox>
#include <QTabBar>
#include <QTabWidget>

#include <sstream>

#include "platform/gui/controlset.h"

namespace layoutcheck {
namespace {

struct Control {
  QWidget* widget;
  QString kind;
};

// An unset property comes back as an invalid QVariant, which toInt() would turn into 0; the test
// keeps that apart from a stored id of 0.
int controlId(const QWidget* w) {
  const QVariant v = w->property(platform::kControlIdProperty);
  return v.isValid() ? v.toInt() : -1;
}

// Empty for a widget without the property. A null rectangle would not do instead: it intersects
// nothing, so such a widget would seem to be placed clear of all its siblings.
std::optional<QRect> templateRect(const QWidget* w) {
  const QVariant v = w->property(platform::kTemplateRectProperty);
  if (!v.isValid()) return std::nullopt;
  return v.toRect();
}

// Widgets whose inner parts are their own business.
bool isLeaf(const QWidget* w) {
  // An editable combo box or a spin box holds a line edit of its own; descending into it would
  // measure that edit a second time as a separate control. Group boxes are not listed, so
  // collect() goes on into their children.
  return qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
         qobject_cast<const QAbstractScrollArea*>(w) || qobject_cast<const QCalendarWidget*>(w) ||
         qobject_cast<const QTabBar*>(w) || qobject_cast<const QAbstractButton*>(w) ||
         qobject_cast<const QLabel*>(w) || qobject_cast<const QLineEdit*>(w);
}

// Appends in tree order, a parent ahead of its children. A widget that is skipped takes its whole
// subtree with it.
void collect(QWidget* parent, QWidget* root, std::vector<QWidget*>& out) {
  for (QObject* o : parent->children()) {
    auto* w = qobject_cast<QWidget*>(o);
    // isVisibleTo(root) asks whether the widget would show if root did, so the walk also works
    // while root itself is hidden. Child windows are left out because they have their own layout.
    if (!w || w->isWindow() || !w->isVisibleTo(root)) continue;
    out.push_back(w);
    if (!isLeaf(w)) collect(w, root, out);
  }
}

// A folder or file name: data of any length, which its field scrolls through.
bool isPath(const QString& text) { return text.startsWith(QLatin1Char('/')); }

QString plain(QString text) {
  // A single "&" marks the accelerator and is not shown; "&&" shows one.
  text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
  // The control character holds the place of a real ampersand while the accelerator marks go:
  // "Save && &Exit" becomes "Save \x01 Exit" and then "Save & Exit".
  text.remove(QLatin1Char('&'));
  text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
  return text;
}

// Width of the widest word in pixels, 0 for an empty text. A wrapping label breaks its lines at
// white space, so it cannot do with less than this.
int longestWord(const QFontMetrics& fm, const QString& text) {
  int widest = 0;
  for (const QString& word : plain(text).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
    widest = std::max(widest, fm.horizontalAdvance(word));
  return widest;
}

class Checker {
 public:
  Checker(QWidget* root, QString dialog) : root_(root), dialog_(std::move(dialog)) {}

  // Text problems come first in the result, sibling problems after them. The list is moved out of
  // the member, so a Checker serves for one run.
  std::vector<Problem> run() {
    std::vector<QWidget*> widgets;
    collect(root_, root_, widgets);
    for (QWidget* w : widgets) checkText(w);
    checkSiblings(widgets);
    return std::move(problems_);
  }

 private:
  void add(QWidget* w, const QString& kind, const QString& text, const QString& what, QSize needed, QSize given) {
    problems_.push_back(Problem{dialog_, controlId(w), kind, text, what, needed, given});
  }

  // Needed against given, width and height apart.
  void compare(QWidget* w, const QString& kind, const QString& text, QSize needed, QSize given) {
    // An exact fit passes, and a control that fails both ways gives two problems: 60x20 needed in
    // 50x15 is both too narrow and too low. A needed size of 0 in one direction switches that
    // direction off.
    if (needed.width() > given.width()) add(w, kind, text, QStringLiteral("too narrow"), needed, given);
    if (needed.height() > given.height()) add(w, kind, text, QStringLiteral("too low"), needed, given);
  }

  void checkText(QWidget* w) {
    // A style may set the font only when it polishes the widget, so this has to come before the
    // font is read.
    w->ensurePolished();
    const QFontMetrics fm(w->font());
    if (auto* l = qobject_cast<QLabel*>(w)) {
      if (l->text().isEmpty() || !l->pixmap().isNull()) return;
      if (l->wordWrap()) {
        // What the label spends on frame and margins. With a width of 100, a contents rectangle 96
        // wide and a margin of 2 it is 4 + 4 = 8. Only the longest word has to fit beside it,
        // while the height is that of the text wrapped at the present width.
        const int chrome = l->width() - l->contentsRect().width() + 2 * std::max(0, l->margin());
        const QSize needed(longestWord(fm, l->text()) + chrome, l->heightForWidth(l->width()));
        compare(w, QStringLiteral("label"), l->text(), needed, l->size());
      } else {
        compare(w, QStringLiteral("label"), l->text(), l->sizeHint(), l->size());
      }
      return;
    }
    if (auto* b = qobject_cast<QAbstractButton*>(w)) {
      if (b->text().isEmpty()) return;
      const QString kind = qobject_cast<QPushButton*>(w) ? QStringLiteral("button")
                           : b->inherits("QCheckBox")    ? QStringLiteral("check box")
                           : b->inherits("QRadioButton") ? QStringLiteral("radio button")
                                                         : QStringLiteral("button");
      compare(w, kind, b->text(), b->sizeHint(), b->size());
      return;
    }
    if (auto* g = qobject_cast<QGroupBox*>(w)) {
      if (g->title().isEmpty()) return;
      QStyleOptionGroupBox opt = groupOption(g);
      // right() is the last pixel inside a QRect, hence the + 1 below. A title from x = 9 and 60
      // wide ends at 68 and needs 68 + 1 + 9 = 78.
      const QRect label = g->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, g);
      // The title and the frame's corner on both sides of it.
      const QSize needed(label.right() + 1 + label.left(), label.bottom() + 1);
      compare(w, QStringLiteral("group box"), g->title(), needed, g->size());
      return;
    }
    if (auto* c = qobject_cast<QComboBox*>(w)) {
      // The widest of its texts, shown or listed, and the height of one line.
      QStringList texts{c->currentText()};
      for (int i = 0; i < c->count(); ++i) texts << c->itemText(i);
      QString widest = c->currentText();
      // Stays 0 when all texts are empty or paths, and then only the height is judged. The text
      // that sets the width is the one reported, which need not be the one shown.
      int needed = 0;
      for (const QString& t : texts) {
        if (t.isEmpty() || isPath(t)) continue;
        if (const int n = comboNeeds(c, t).width(); n > needed) {
          needed = n;
          widest = t;
        }
      }
      compare(w, QStringLiteral("combo box"), widest, QSize(needed, c->minimumSizeHint().height()), c->size());
      return;
    }
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
      // In password mode the edit draws mask characters, so their width counts and not that of the
      // typed text.
      const QString shown = e->echoMode() == QLineEdit::Normal ? e->text() : e->displayText();
      if (isPath(shown)) {
        compare(w, QStringLiteral("edit"), shown, QSize(0, editNeeds(e, shown).height()), e->size());
      } else {
        compare(w, QStringLiteral("edit"), shown, editNeeds(e, shown), e->size());
      }
      return;
    }
    if (auto* s = qobject_cast<QAbstractSpinBox*>(w)) {
      // The width hint of Qt's spin boxes comes from their range, not from the present value, so
      // the text in the report may be shorter than the one that needs the room.
      compare(w, QStringLiteral("spin box"), s->text(), QSize(s->sizeHint().width(), s->minimumSizeHint().height()),
              s->size());
      return;
    }
    if (auto* t = qobject_cast<QTabBar*>(w)) {
      checkTabs(t);
      return;
    }
  }

  // Filled by hand because QGroupBox::initStyleOption is protected. Title, font and flags decide
  // where the style puts title and contents, so checkText() and insideGroup() share this one
  // set-up.
  static QStyleOptionGroupBox groupOption(QGroupBox* g) {
    QStyleOptionGroupBox opt;
    opt.initFrom(g);
    opt.text = g->title();
    opt.lineWidth = 1;
    opt.midLineWidth = 0;
    opt.textAlignment = Qt::Alignment(g->alignment());
    opt.subControls = QStyle::SC_GroupBoxFrame;
    if (!g->title().isEmpty()) opt.subControls |= QStyle::SC_GroupBoxLabel;
    if (g->isFlat()) opt.features |= QStyleOptionFrame::Flat;
    return opt;
  }

  // As QComboBox measures itself, for one text.
  static QSize comboNeeds(QComboBox* c, const QString& text) {
    const QFontMetrics fm(c->font());
    QStyleOptionComboBox opt;
    opt.initFrom(c);
    opt.editable = c->isEditable();
    opt.frame = c->hasFrame();
    opt.currentText = text;
    // The line counts as at least 14 pixels high: a font height of 13 gives 16, one of 17 gives
    // 19. The style then adds frame and arrow; checkText() uses only the width of the result.
    const QSize contents(fm.horizontalAdvance(text), std::max(fm.height(), 14) + 2);
    return c->style()->sizeFromContents(QStyle::CT_ComboBox, &opt, contents, c);
  }

  // As QLineEdit measures itself, for the text it shows instead of a fixed number of letters.
  static QSize editNeeds(QLineEdit* e, const QString& text) {
    const QFontMetrics fm(e->font());
    const QMargins tm = e->textMargins();
    QStyleOptionFrame opt;
    opt.initFrom(e);
    opt.rect = e->contentsRect();
    opt.lineWidth = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, e) : 0;
    opt.midLineWidth = 0;
    opt.state |= QStyle::State_Sunken;
    // Two pixels each side inside the frame and one for the cursor, as the edit draws its text.
    const int w = fm.horizontalAdvance(text) + 2 * 2 + 1 + tm.left() + tm.right();
    // A text 80 pixels wide without text margins gives w = 80 + 4 + 1 = 85. The contents margins
    // lie outside what the style measures, so they are added after it.
    const int h = fm.height() + 2 * 1 + tm.top() + tm.bottom();
    const QMargins cm = e->contentsMargins();
    return e->style()->sizeFromContents(QStyle::CT_LineEdit, &opt, QSize(w, h), e) +
           QSize(cm.left() + cm.right(), cm.top() + cm.bottom());
  }

  void checkTabs(QTabBar* t) {
    const QFontMetrics fm(t->font());
    const int hspace = t->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, t);
    for (int i = 0; i < t->count(); ++i) {
      const QRect r = t->tabRect(i);
      // TextShowMnemonic keeps the accelerator's "&" out of the width; the style's horizontal tab
      // space is added to it.
      const QSize needed(fm.size(Qt::TextShowMnemonic, t->tabText(i)).width() + hspace, fm.height());
      compare(t, QStringLiteral("tab"), t->tabText(i), needed, r.size());
      // Catches tabs that are wide enough but pushed out of view. In a bar 200 wide a tab may end
      // at pixel 199; one that ends at 200 is reported as needing 201.
      if (r.right() >= t->width()) {
        add(t, QStringLiteral("tab"), t->tabText(i), QStringLiteral("outside the tab row"), QSize(r.right() + 1, r.height()),
            t->size());
      }
    }
  }

  // Where a label's text stands along its row, in its parent's pixels (none for a label that
  // wraps or shows a picture).
  static std::optional<std::pair<int, int>> textSpan(QWidget* w) {
    auto* l = qobject_cast<QLabel*>(w);
    if (!l || l->text().isEmpty() || !l->pixmap().isNull()) return std::nullopt;
    const QFontMetrics fm(l->font());
    int width = 0;
    for (const QString& line : plain(l->text()).split(QLatin1Char('\n'))) width = std::max(width, fm.horizontalAdvance(line));
    // Moved by the label's position, so that spans of different siblings can be compared directly.
    const QRect cr = l->contentsRect().translated(l->pos());
    // A text that wraps takes the whole width.
    width = std::min(width, cr.width());
    const Qt::Alignment a = l->alignment();
    // The span's end is exclusive. For a contents rectangle from 10 to 109 and a text 40 wide,
    // right alignment gives 70 to 110, centring 39 to 79, left alignment 10 to 50.
    const int left = (a & Qt::AlignRight) ? cr.right() + 1 - width : (a & Qt::AlignHCenter) ? cr.center().x() - width / 2 : cr.left();
    return std::make_pair(left, left + width);
  }

  // A label's text and the control beside it on its row are at least a space apart, so that
  // neighbouring texts do not run together.
  void apartOnRow(QWidget* a, QWidget* b) {
    // Only a has to be a label with a measurable text. For b the whole rectangle stands in when it
    // has no text span.
    const auto sa = textSpan(a);
    if (!sa) return;
    // The rows both controls share. Controls that merely touch, one ending at y = 30 where the
    // other begins, share none.
    const int top = std::max(a->y(), b->y()), bottom = std::min(a->y() + a->height(), b->y() + b->height());
    if (bottom <= top) return;
    const auto sb = textSpan(b);
    const std::pair<int, int> other = sb ? *sb : std::make_pair(b->x(), b->x() + b->width());
    const int space = QFontMetrics(a->font()).horizontalAdvance(QLatin1Char(' '));
    if (sa->first > other.first) return;  // told once, by the one on the left
    // Negative when the text reaches under the neighbour. A text ending at 95 beside a control at
    // 97 has a gap of 2, which fails when a space is 4 wide.
    const int gap = other.first - sa->second;
    if (gap >= space) return;
    add(a, QStringLiteral("label"), QStringLiteral("%1 and control %2 (%3)").arg(textOf(a)).arg(controlId(b)).arg(textOf(b)),
        QStringLiteral("runs into its neighbour"), QSize(space, 0), QSize(gap, 0));
  }

  // Visits each pair once, since j starts after i; the checks that depend on which widget is which
  // are therefore called in both directions.
  void checkSiblings(const std::vector<QWidget*>& widgets) {
    for (size_t i = 0; i < widgets.size(); ++i) {
      QWidget* a = widgets[i];
      const auto ta = templateRect(a);
      if (!ta) continue;
      for (size_t j = i + 1; j < widgets.size(); ++j) {
        QWidget* b = widgets[j];
        const auto tb = templateRect(b);
        if (!tb || b->parentWidget() != a->parentWidget()) continue;
        // Rectangles that already meet in the template, such as a group box and the controls in
        // it, are meant to do so and are exempt here and from the overlap check.
        if (!ta->intersects(*tb)) {
          apartOnRow(a, b);
          apartOnRow(b, a);
        }
        if (a->geometry().intersects(b->geometry()) && !ta->intersects(*tb)) {
          const QRect both = a->geometry().intersected(b->geometry());
          // The needed size holds the shared area. There is no given size, and a default QSize
          // prints as -1x-1 in the report.
          add(a, kindOf(a), QStringLiteral("%1 and control %2 (%3)").arg(textOf(a)).arg(controlId(b)).arg(textOf(b)),
              QStringLiteral("overlaps"), both.size(), QSize());
        }
        if (auto* g = qobject_cast<QGroupBox*>(a)) insideGroup(g, *ta, b, *tb);
        if (auto* g = qobject_cast<QGroupBox*>(b)) insideGroup(g, *tb, a, *ta);
      }
    }
  }

  // A control that its template puts inside a group box lies within the box's frame, below its title.
  void insideGroup(QGroupBox* g, const QRect& tg, QWidget* c, const QRect& tc) {
    // Box and control are siblings as widgets, so only the template rectangles tell what belongs
    // inside. Group boxes nested in a group are not checked.
    if (!tg.contains(tc) || qobject_cast<QGroupBox*>(c)) return;
    QStyleOptionGroupBox opt = groupOption(g);
    const QRect inner =
        g->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxContents, g).translated(g->pos());
    if (inner.contains(c->geometry())) return;
    // The given size is the part of the control inside the contents: a 100x20 control that sticks
    // out 5 pixels to the right needs 100x20 and has 95x20.
    add(c, kindOf(c), QStringLiteral("%1 in group %2").arg(textOf(c), g->title()), QStringLiteral("on the group's frame"),
        c->geometry().size(), inner.intersected(c->geometry()).size());
  }

  // Sibling problems carry the class name, such as QLabel, where text problems say "label".
  static QString kindOf(QWidget* w) { return QString::fromLatin1(w->metaObject()->className()); }
  // The text as set, accelerator marks included; empty for other kinds of widget.
  static QString textOf(QWidget* w) {
    if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
    if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->text();
    if (auto* g = qobject_cast<QGroupBox*>(w)) return g->title();
    if (auto* c = qobject_cast<QComboBox*>(w)) return c->currentText();
    if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
    return QString();
  }

  // Not owned; it has to outlive run().
  QWidget* root_;
  QString dialog_;
  std::vector<Problem> problems_;
};

}  // namespace

// Gives for example: setup: control 12 (label) "Name:" too narrow: needs 40x13, has 35x13.
std::ostream& operator<<(std::ostream& os, const Problem& p) {
  os << p.dialog.toStdString() << ": control " << p.id << " (" << p.kind.toStdString() << ") \""
     << p.text.toStdString() << "\" " << p.what.toStdString() << ": needs " << p.needed.width() << "x"
     << p.needed.height() << ", has " << p.given.width() << "x" << p.given.height();
  return os;
}

std::string describe(const std::vector<Problem>& problems) {
  std::ostringstream os;
  for (const Problem& p : problems) os << p << "\n";
  return os.str();
}

std::vector<Problem> check(QWidget* root, const QString& dialog) { return Checker(root, dialog).run(); }

QImage saveShot(QWidget* root, const QString& folder, const QString& name) {
  // QImage::save does not create folders, so the path has to exist first.
  QDir().mkpath(folder);
  const QImage shot = root->grab().toImage();
  shot.save(QDir(folder).filePath(name + QStringLiteral(".png")));
  return shot;
}

}  // namespace layoutcheck
