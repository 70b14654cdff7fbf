/*
 * Shows the print dialog for a map or a route and keeps the margin texts, the small paper picture
 * and the print settings in step. The texts are the working copy of the margins: `placeMarginRect`
 * turns them into a rectangle on the paper, and a drag on the picture comes back through
 * `marginsDragged` as new texts. `refreshPrinter` supplies page size and orientation and must run
 * before the rectangle is placed. `ShowPage` chooses page and height before the form is built, and
 * the settings take the form's values only in `onOK`.
 */
#include "mapcontrol/control/dialogs/tprintdlg.h"

#include <QMouseEvent>

#include <algorithm>
#include <cmath>

#include "mapcontrol/control/dialogs/dialoghost.h"
#include "mapcontrol/control/dialogs/printsettings.h"
#include "mapcontrol/engine/draw/renderstate.h"
#include "mapcontrol/engine/textutil.h"
#include "mapcontrol/search/printpage.h"
#include "mapcontrol/widgets/controlpictures.h"
#include "mapcontrol/widgets/tspdbtn.h"
#include "mapcontrol/widgets/widgetsupport.h"
#include "platform/core/numbers.h"
#include "platform/draw/dcpainter.h"
#include "platform/gui/print/printer.h"

namespace mapcontrol {
namespace {

using platform::ControlKind;
using platform::Rect;

constexpr double kSpinStep = 0.25;
// Limits the spin buttons alone; a typed margin may be larger.
constexpr double kMaxMargin = 4;
// Margin order of the settings: left, right, top, bottom.
enum Side : size_t { SLeft = 0, SRight = 1, STop = 2, SBottom = 3 };
// Indexed by `Side`. The spin button tags run in another order (left, top, bottom, right), so a
// tag must go through `editOfTag`.
constexpr int kMarginEdits[4] = {TPrintdlg::IdLeft, TPrintdlg::IdRight, TPrintdlg::IdTop, TPrintdlg::IdBottom};

std::string decText(double v) { return mapengine::RealToDecStr(v).str(); }

// Halves round away from zero: 11.5 becomes 12.
int roundInt(double v) { return int(std::lround(v)); }

}  // namespace

// --- geometry

PaperLayout LayoutPaper(int boxWidth, int boxHeight, bool landscape, double pageWidthIn, double pageHeightIn) {
  PaperLayout l;
  int w, h;
  // The drawn sheet has the fixed proportion 17 to 22, with 20 pixels free at both ends of its
  // long side. A landscape box 240 wide gives a sheet of 200 by 200 * 17 / 22 = 154 pixels. The
  // page size in inches does not change this shape; it only scales the margins.
  if (landscape) {
    w = boxWidth - 40;
    h = w * 17 / 22;
  } else {
    h = boxHeight - 40;
    w = h * 17 / 22;
  }
  const int left = (boxWidth - w) / 2, top = (boxHeight - h) / 2;
  l.paper = {left, top, left + w, top + h};
  // The inner area starts 8 pixels inside each edge of the sheet. `MarginRect`, `MarginsOfRect`
  // and `PaperPicture::drag` use the same 8, so the numbers must change together.
  l.innerWidth = w - 16;
  l.innerHeight = h - 16;
  // The margin code divides by these sizes, so zero, negative and non-finite values are replaced
  // by 1 inch.
  l.pageWidthIn = pageWidthIn > 0 && std::isfinite(pageWidthIn) ? pageWidthIn : 1;
  l.pageHeightIn = pageHeightIn > 0 && std::isfinite(pageHeightIn) ? pageHeightIn : 1;
  return l;
}

// Scales inches to pixels of the inner area. With 8 inches on 184 pixels, a left margin of 1 is 23
// pixels and a right margin of 0.5 is 11.5, rounded to 12, which leaves a width of 184 - 12 - 23 =
// 149.
Rect MarginRect(const PaperLayout& p, const std::array<double, 4>& margins, bool maximized) {
  // Maximized replaces the margins by zeros for this rectangle; the caller's values stay as they
  // are.
  std::array<double, 4> m = maximized ? std::array<double, 4>{} : margins;
  const int leftOffset = roundInt(m[SLeft] / p.pageWidthIn * p.innerWidth);
  const int topOffset = roundInt(m[STop] / p.pageHeightIn * p.innerHeight);
  const int width = p.innerWidth - roundInt(m[SRight] / p.pageWidthIn * p.innerWidth) - leftOffset;
  const int height = p.innerHeight - roundInt(m[SBottom] / p.pageHeightIn * p.innerHeight) - topOffset;
  const int left = p.paper.left + 8 + leftOffset, top = p.paper.top + 8 + topOffset;
  return {left, top, left + width, top + height};
}

// The inverse of `MarginRect`, exact only to a pixel: with 8 inches on 184 pixels, a right edge 12
// pixels in gives 8 * 12 / 184, about 0.52, where 0.5 was typed. For this reason a drag rewrites
// just the sides it moved.
std::array<double, 4> MarginsOfRect(const PaperLayout& p, const Rect& r) {
  std::array<double, 4> m{};
  // A very small box can leave no inner area; the lower limit of 1 prevents a division by zero.
  const double iw = std::max(p.innerWidth, 1), ih = std::max(p.innerHeight, 1);
  m[SLeft] = p.pageWidthIn * (r.left - p.paper.left - 8) / iw;
  m[STop] = p.pageHeightIn * (r.top - p.paper.top - 8) / ih;
  m[SRight] = p.pageWidthIn * (1 - (r.right - p.paper.left - 8) / iw);
  m[SBottom] = p.pageHeightIn * (1 - (r.bottom - p.paper.top - 8) / ih);
  return m;
}

DragPart HitMarginRect(const Rect& r, int x, int y, int tolerance) {
  if (x < r.left - tolerance || x > r.right + tolerance || y < r.top - tolerance || y > r.bottom + tolerance)
    return DragPart::None;
  const bool nearLeft = std::abs(x - r.left) <= tolerance, nearRight = std::abs(x - r.right) <= tolerance;
  const bool nearTop = std::abs(y - r.top) <= tolerance, nearBottom = std::abs(y - r.bottom) <= tolerance;
  // Corners are tested before edges, because a point near a corner is also near two edges and
  // would otherwise move one side only.
  if (nearLeft && nearTop) return DragPart::TopLeft;
  if (nearRight && nearTop) return DragPart::TopRight;
  if (nearLeft && nearBottom) return DragPart::BottomLeft;
  if (nearRight && nearBottom) return DragPart::BottomRight;
  if (nearLeft) return DragPart::Left;
  if (nearRight) return DragPart::Right;
  if (nearTop) return DragPart::Top;
  if (nearBottom) return DragPart::Bottom;
  return DragPart::Move;
}

// Rounds to the nearest quarter first and then takes one step: "0.6" becomes 0.5 and goes up to
// 0.75 or down to 0.25. Text that is no number counts as 0, and the result stays between 0 and 4.
double SpinMargin(const std::string& text, bool up) {
  const auto v = platform::parseDouble(text);
  double m = v && std::isfinite(*v) ? std::round(*v / kSpinStep) * kSpinStep : 0;
  m += up ? kSpinStep : -kSpinStep;
  return std::clamp(m, 0.0, kMaxMargin);
}

// Blank text means no margin, unreadable text keeps the previous value, and a negative number
// becomes 0. There is no upper limit here.
double MarginOfText(const std::string& text, double previous) {
  const std::string_view t = text;
  if (t.find_first_not_of(" \t") == std::string_view::npos) return 0;
  const auto v = platform::parseDouble(text);
  if (!v || !std::isfinite(*v)) return previous;
  return std::max(*v, 0.0);
}

// --- PaperPicture

PaperPicture::PaperPicture(TPrintdlg& owner, QWidget* parent) : Window(parent), owner_(owner) {
  // Without tracking, Qt reports moves only while a button is held, and the cursor would not
  // follow the edges under a free pointer.
  setMouseTracking(true);
}

void PaperPicture::setLayout(const PaperLayout& layout, const Rect& marginRect, bool locked) {
  // Compared before the members are overwritten: a preview drawn for another rectangle or sheet no
  // longer fits and is dropped, while an unchanged layout keeps it.
  if (!(marginRect == rect_) || !(layout.paper == layout_.paper)) preview_ = platform::Bitmap();
  layout_ = layout;
  rect_ = marginRect;
  locked_ = locked;
  // Locking during a drag ends the drag, so later moves cannot change the rectangle.
  if (locked_) grabbed_ = DragPart::None;
  invalidate(QRect(), false);
}

void PaperPicture::setPreview(const platform::Bitmap& picture) {
  preview_ = picture;
  // The window's own paint cycle draws it (a plain update would only copy the old picture).
  invalidate(QRect(), false);
}

void PaperPicture::onPaint(platform::Dc& dc, const QRegion&) {
  // The preview bitmap holds the whole box including the paper, so it replaces the normal drawing
  // entirely.
  if (!preview_.isNull()) {
    platform::PainterDc source;
    source.selectBitmap(preview_);
    dc.bitBlt(0, 0, kWidth, kHeight, source, 0, 0, platform::BlitOp::SrcCopy);
    return;
  }
  paintPaper(dc);
}

// Draws into whichever device it is given, since `preview` uses it for its bitmap as well as
// `onPaint` for the window. It ends by putting the caller's pen and brush back.
void PaperPicture::paintPaper(platform::Dc& dc) const {
  using namespace syscolours;
  dc.fillRect({0, 0, kWidth, kHeight}, platform::Brush::solid(btnFace));
  // The box's etched frame and caption.
  const platform::Pen old = dc.selectPen(platform::Pen(platform::PenStyle::Solid, 1, btnShadow));
  const platform::Brush oldBrush = dc.selectBrush(platform::Brush::null());
  dc.rectangle(0, 6, kWidth - 1, kHeight - 1);
  dc.selectPen(platform::Pen(platform::PenStyle::Solid, 1, white));
  dc.rectangle(1, 7, kWidth, kHeight);
  dc.selectFont(controlFont());
  // The opaque background lets the caption blot out the frame line that runs behind it.
  dc.setBackgroundMode(platform::BackgroundMode::Opaque);
  dc.setBackgroundColour(btnFace);
  dc.setTextColour(black);
  dc.setTextAlign(platform::textalign::Left | platform::textalign::Top);
  dc.textOut(8, 0, " Paper: ");
  const Rect& p = layout_.paper;
  // The shadow is the sheet's rectangle moved 4 pixels right and down; it is drawn first so that
  // the sheet covers all but its edge.
  dc.fillRect({p.left + 4, p.top + 4, p.right + 4, p.bottom + 4}, platform::Brush::solid(btnShadow));
  dc.selectPen(platform::Pen(platform::PenStyle::Solid, 1, black));
  dc.selectBrush(platform::Brush::solid(white));
  dc.rectangle(p.left, p.top, p.right, p.bottom);
  dc.selectPen(platform::Pen(platform::PenStyle::Dot, 1, black));
  dc.selectBrush(platform::Brush::null());
  dc.setBackgroundMode(platform::BackgroundMode::Transparent);
  dc.rectangle(rect_.left, rect_.top, rect_.right, rect_.bottom);
  dc.selectPen(old);
  dc.selectBrush(oldBrush);
}

void PaperPicture::mousePressEvent(QMouseEvent* e) {
  if (locked_ || e->button() != Qt::LeftButton) return;
  const QPoint at = e->position().toPoint();
  grabbed_ = HitMarginRect(rect_, at.x(), at.y());
  grabX_ = at.x();
  grabY_ = at.y();
  // The drag is computed from this starting rectangle and the grab point, so rounding and clamping
  // do not add up from one move to the next.
  grabRect_ = rect_;
}

void PaperPicture::mouseMoveEvent(QMouseEvent* e) {
  const QPoint at = e->position().toPoint();
  if (grabbed_ != DragPart::None && (e->buttons() & Qt::LeftButton)) {
    drag(at.x(), at.y());
    return;
  }
  if (locked_) {
    setCursorShape(platform::CursorShape::Arrow);
    return;
  }
  using platform::CursorShape;
  switch (HitMarginRect(rect_, at.x(), at.y())) {
    case DragPart::Left: case DragPart::Right: setCursorShape(CursorShape::SizeWE); break;
    case DragPart::Top: case DragPart::Bottom: setCursorShape(CursorShape::SizeNS); break;
    case DragPart::TopLeft: case DragPart::BottomRight: setCursorShape(CursorShape::SizeNWSE); break;
    case DragPart::TopRight: case DragPart::BottomLeft: setCursorShape(CursorShape::SizeNESW); break;
    case DragPart::Move: setCursorShape(CursorShape::SizeAll); break;
    case DragPart::None: setCursorShape(CursorShape::Arrow); break;
  }
}

void PaperPicture::mouseReleaseEvent(QMouseEvent* e) {
  if (grabbed_ != DragPart::None && e->button() == Qt::LeftButton) {
    const QPoint at = e->position().toPoint();
    // Applies the release point too, in case the pointer moved after the last move event.
    drag(at.x(), at.y());
  }
  grabbed_ = DragPart::None;
}

// Turns a pointer position into a new rectangle for the grabbed part, within the inner area of the
// sheet, and reports the margins together with the sides that moved. With nothing grabbed no side
// is set, so the rectangle is unchanged and the method returns early.
void PaperPicture::drag(int x, int y) {
  const Rect& p = layout_.paper;
  const int minX = p.left + 8, maxX = p.right - 8, minY = p.top + 8, maxY = p.bottom - 8;
  x = std::clamp(x, minX, maxX);
  y = std::clamp(y, minY, maxY);
  Rect r = rect_;
  std::array<bool, 4> changed{};
  const DragPart part = grabbed_;
  if (part == DragPart::Move) {
    const int w = grabRect_.width(), h = grabRect_.height();
    // The upper bound is raised to at least `minX`, because std::clamp requires low <= high and
    // the rectangle may be wider than the inner area.
    const int left = std::clamp(grabRect_.left + (x - grabX_), minX, std::max(minX, maxX - w));
    const int top = std::clamp(grabRect_.top + (y - grabY_), minY, std::max(minY, maxY - h));
    r = {left, top, left + w, top + h};
    changed = {true, true, true, true};
  } else {
    // An edge stops a pixel short of the opposite one, so the area never turns inside out.
    const bool left = part == DragPart::Left || part == DragPart::TopLeft || part == DragPart::BottomLeft;
    const bool right = part == DragPart::Right || part == DragPart::TopRight || part == DragPart::BottomRight;
    const bool top = part == DragPart::Top || part == DragPart::TopLeft || part == DragPart::TopRight;
    const bool bottom = part == DragPart::Bottom || part == DragPart::BottomLeft || part == DragPart::BottomRight;
    // The edge keeps its distance from the pointer where it was grabbed.
    auto edge = [](int pointer, int grab, int was, int low, int high) {
      // An edge at 100 grabbed at 103 has an offset of 3, so a pointer at 120 puts it at 117 and
      // it does not jump at the first move.
      return std::clamp(pointer - (grab - was), low, high);
    };
    if (left) r.left = std::min(edge(x, grabX_, grabRect_.left, minX, maxX), r.right - 1);
    if (right) r.right = std::max(edge(x, grabX_, grabRect_.right, minX, maxX), r.left + 1);
    if (top) r.top = std::min(edge(y, grabY_, grabRect_.top, minY, maxY), r.bottom - 1);
    if (bottom) r.bottom = std::max(edge(y, grabY_, grabRect_.bottom, minY, maxY), r.top + 1);
    changed = {left, right, top, bottom};
  }
  if (r == rect_) return;
  rect_ = r;
  // The old preview shows the former margins, so the plain paper returns until a new one is asked
  // for.
  preview_ = platform::Bitmap();
  invalidate(QRect(), false);
  owner_.marginsDragged(MarginsOfRect(layout_, r), changed);
}

// --- TPrintdlg

TPrintdlg::TPrintdlg(DialogHost* host, QWidget* parent)
    : FormDialog(QStringLiteral("Printer"), kWidth, kMapHeight - kFrameHeight, parent), host_(host) {}

TPrintdlg::~TPrintdlg() = default;

// Translates a spin button's tag to its edit control; 0 means that there is none, and `spin` then
// finds no item and does nothing.
int TPrintdlg::editOfTag(int tag) {
  switch (tag) {
    case 1: return IdLeft;
    case 2: return IdTop;
    case 3: return IdBottom;
    case 4: return IdRight;
    default: return 0;
  }
}

Tspdbtn* TPrintdlg::spinButton(int tag) const { return tag >= 1 && tag <= 4 ? spins_[tag] : nullptr; }

// Values other than `PageRoute` open the map page. The height must be set before `runModal`,
// because `buildForm` places the bottom buttons by it.
int TPrintdlg::ShowPage(int page) {
  page_ = page == PageRoute ? PageRoute : PageMap;
  formHeight_ = page_ == PageRoute ? kRouteHeight : kMapHeight;
  setFixedSize(kWidth, formHeight_ - kFrameHeight);
  return runModal();
}

void TPrintdlg::buildForm() {
  const int clientHeight = formHeight_ - kFrameHeight;
  add(platform::kIdStatic, ControlKind::GroupBox, QStringLiteral(" Selected Printer "), QRect(8, 4, 250, 56));
  add(IdPrinter, ControlKind::Static, {}, QRect(16, 20, 236, 14));
  add(platform::kIdStatic, ControlKind::Static, QStringLiteral("Size:"), QRect(16, 38, 30, 14));
  add(IdSize, ControlKind::Static, {}, QRect(48, 38, 204, 14));
  add(platform::kIdStatic, ControlKind::GroupBox, QStringLiteral(" Title: "), QRect(264, 4, 136, 56));
  add(IdTitle, ControlKind::Edit, {}, QRect(270, 24, 126, 22));

  QWidget* map = addPage(QRect(8, 64, 392, 240));
  QWidget* route = addPage(QRect(8, 64, 392, 120));
  add(platform::kIdStatic, ControlKind::GroupBox, QStringLiteral(" Margins (inch) "), QRect(0, 0, 200, 100), 0, map);
  struct MarginRow {
    int tag;
    const char* label;
    int x, y;
  } rows[] = {{1, "&Left:", 6, 20}, {4, "&Right :", 102, 20}, {2, "&Top:", 6, 48}, {3, "&Bot :", 102, 48}};
  // Each row's spin button ends inside the group's frame.
  for (const MarginRow& r : rows) {
    add(platform::kIdStatic, ControlKind::Static, QString::fromLatin1(r.label), QRect(r.x, r.y + 2, 42, 16), 0, map);
    add(editOfTag(r.tag), ControlKind::Edit, {}, QRect(r.x + 42, r.y, 36, 20), 0, map);
    auto* b = new Tspdbtn(map);
    b->setMode(Tspmode::Vert);
    b->setRep(true);
    b->setGlyph(spinGlyphStrip(SpinGlyph::Vertical));
    b->setGeometry(r.x + 79, r.y, 16, 20);
    // The handlers run long after this loop, so they capture a copy of the tag and not the loop's
    // row.
    const int tag = r.tag;
    b->OnUpclick = [this, tag](QWidget*) { spin(tag, true); };
    b->OnDnclick = [this, tag](QWidget*) { spin(tag, false); };
    b->show();
    spins_[tag] = b;
  }
  add(IdMaximized, ControlKind::CheckBox, QStringLiteral("Maximized"), QRect(8, 76, 100, 17), 0, map);
  addCommand(IdMaximized, [this] { placeMarginRect(); });
  add(platform::kIdStatic, ControlKind::GroupBox, QStringLiteral(" Options "), QRect(0, 106, 200, 60), 0, map);
  add(IdShading, ControlKind::CheckBox, QStringLiteral("&Shading"), QRect(8, 122, 180, 17), 0, map);
  // The doubled ampersand shows as one "&", and the third makes W the access key.
  add(IdBlackWhite, ControlKind::CheckBox, QStringLiteral("Black&&&White"), QRect(8, 142, 180, 17), 0, map);
  paper_ = new PaperPicture(*this, map);
  paper_->setGeometry(206, 0, PaperPicture::kWidth, PaperPicture::kHeight);
  paper_->show();
  add(IdPreview, ControlKind::PushButton, QStringLiteral("Preview"), QRect(206, 180, 80, 24), 0, map);
  addCommand(IdPreview, [this] { preview(); });
  add(IdPrintable, ControlKind::Static, {}, QRect(290, 184, 100, 16), 0, map);

  add(platform::kIdStatic, ControlKind::GroupBox, QStringLiteral(" Options "), QRect(0, 0, 200, 64), 0, route);
  add(IdRouteMaps, ControlKind::CheckBox, QStringLiteral("Route Maps"), QRect(8, 18, 180, 17), 0, route);
  add(IdDirections, ControlKind::CheckBox, QStringLiteral("Directions"), QRect(8, 38, 180, 17), 0, route);

  // Measured up from the bottom of the client area, so the button row fits both form heights.
  const int y = clientHeight - 34;
  add(IdPrint, ControlKind::PushButton, QStringLiteral("&Print"), QRect(160, y, 75, 25), platform::kStyleDefault);
  add(IdSetup, ControlKind::PushButton, QStringLiteral("&Setup..."), QRect(242, y, 75, 25));
  add(platform::kIdCancel, ControlKind::PushButton, QStringLiteral("&Cancel"), QRect(324, y, 75, 25));
  addCommand(IdSetup, [this] { setup(); });
}

void TPrintdlg::fillForm() {
  const PrintSettings& s = printSettings();
  const mapsearch::RoutePrintState& route = mapsearch::routePrintState();
  // The texts come first because `placeMarginRect` at the end reads the margins back from them;
  // `refreshPrinter` must also have set the page size by then.
  writeMargins(PrintMarginsInches());
  item(IdTitle).setText(QString::fromStdString(route.TitleP.str()));
  // Bit 1 stands for route maps and bit 2 for directions, so a mode of 3 ticks both boxes. `onOK`
  // packs them the same way.
  item(IdRouteMaps).setCheck(route.RoutePrintMode & 1 ? 1 : 0);
  item(IdDirections).setCheck(route.RoutePrintMode & 2 ? 1 : 0);
  item(IdShading).setCheck(s.shading ? 1 : 0);
  item(IdBlackWhite).setCheck(s.blackWhite ? 1 : 0);
  item(IdMaximized).setCheck(s.maximized ? 1 : 0);
  showPage(page_);
  refreshPrinter();
  placeMarginRect();
}

void TPrintdlg::refreshPrinter() {
  const platform::PrinterSettings p = platform::PrinterSelection::instance().settings();
  // Read before the test for a printer, so the sheet is turned the right way even when none is
  // loaded.
  landscape_ = p.orientation == platform::PageOrientation::Landscape;
  if (!p.hasTarget()) {
    item(IdPrinter).setText(QStringLiteral("None Loaded"));
    item(IdSize).setText({});
    // Without a printer the picture uses 1 inch for the page size it lacks.
    pageWidthIn_ = pageHeightIn_ = 1;
    return;
  }
  const QRect area = p.printableRect();
  const double ppi = p.resolution;
  // Printable dots divided by the resolution give inches: 2550 dots at 300 per inch are 8.5. The
  // margins are therefore measured from the printable area.
  pageWidthIn_ = ppi > 0 ? area.width() / ppi : 0;
  pageHeightIn_ = ppi > 0 ? area.height() / ppi : 0;
  // Written as a negated comparison so that a NaN, which fails every ordering test, is replaced as
  // well.
  if (!(pageWidthIn_ > 0)) pageWidthIn_ = 1;
  if (!(pageHeightIn_ > 0)) pageHeightIn_ = 1;
  item(IdPrinter).setText(p.describe());
  item(IdSize).setText(QString::fromStdString(decText(pageWidthIn_) + " x " + decText(pageHeightIn_) + " in."));
}

// Reads the margins from the texts in `Side` order. A text that is no number falls back to the
// margin in the print settings, not to what the field showed earlier.
std::array<double, 4> TPrintdlg::editMargins() const {
  const std::array<double, 4> current = PrintMarginsInches();
  std::array<double, 4> m{};
  for (size_t i = 0; i < 4; ++i) m[i] = MarginOfText(item(kMarginEdits[i]).text().toStdString(), current[i]);
  return m;
}

void TPrintdlg::writeMargins(const std::array<double, 4>& margins) {
  for (size_t i = 0; i < 4; ++i) item(kMarginEdits[i]).setText(QString::fromStdString(decText(margins[i])));
}

// Call this after a change to the texts, the Maximized box or the page size: it recomputes the
// rectangle and the printable size from all of them. The rectangle is locked against dragging
// while Maximized is ticked.
void TPrintdlg::placeMarginRect() {
  if (!paper_) return;
  const bool maximized = item(IdMaximized).check() == 1;
  const std::array<double, 4> m = editMargins();
  const PaperLayout layout =
      LayoutPaper(PaperPicture::kWidth, PaperPicture::kHeight, landscape_, pageWidthIn_, pageHeightIn_);
  paper_->setLayout(layout, MarginRect(layout, m, maximized), maximized);
  item(IdPrintable).setText(QString::fromStdString(decText(pageWidthIn_ - m[SLeft] - m[SRight]) + "x" +
                                                   decText(pageHeightIn_ - m[STop] - m[SBottom])));
}

void TPrintdlg::spin(int tag, bool up) {
  platform::DialogItem edit = item(editOfTag(tag));
  if (!edit.exists()) return;
  // Steps from the text as it stands, so a typed value that has not been saved is taken into
  // account.
  const double m = SpinMargin(edit.text().toStdString(), up);
  edit.setText(QString::fromStdString(mapengine::FormatReal(m).str()));
  placeMarginRect();
}

// Writes the moved sides alone, so the others keep their typed precision. It does not call
// `placeMarginRect`: the picture already holds the dragged rectangle, and placing it again from
// the formatted texts could shift it.
void TPrintdlg::marginsDragged(const std::array<double, 4>& margins, const std::array<bool, 4>& changed) {
  for (size_t i = 0; i < 4; ++i)
    if (changed[i]) item(kMarginEdits[i]).setText(QString::fromStdString(decText(margins[i])));
  const std::array<double, 4> m = editMargins();
  item(IdPrintable).setText(QString::fromStdString(decText(pageWidthIn_ - m[SLeft] - m[SRight]) + "x" +
                                                   decText(pageHeightIn_ - m[STop] - m[SBottom])));
}

void TPrintdlg::setup() {
  const bool before = platform::PrinterSelection::instance().settings().orientation ==
                      platform::PageOrientation::Landscape;
  platform::PrinterSelection::instance().pageSetupDialog(this);
  const bool after = platform::PrinterSelection::instance().settings().orientation ==
                     platform::PageOrientation::Landscape;
  // The orientation is compared before and after the setup dialog, so closing it without turning
  // the page leaves the margins alone.
  if (before != after) {
    // The paper turned: what was the left margin is now the top one, and the right the bottom.
    platform::DialogItem l = item(IdLeft), t = item(IdTop), r = item(IdRight), b = item(IdBottom);
    // Both texts are copied before the fields are overwritten: left 1 and top 2 become left 2 and
    // top 1. The saved margins do not change here.
    const QString left = l.text(), right = r.text();
    l.setText(t.text());
    t.setText(left);
    r.setText(b.text());
    b.setText(right);
  }
  refreshPrinter();
  placeMarginRect();
}

// Draws the paper, a frame and the map into a bitmap of the box's size and gives it to the
// picture. It uses the rectangle now on display, so margins that were dragged or spun are already
// included.
void TPrintdlg::preview() {
  if (!paper_) return;
  const Rect r = paper_->marginRect();
  platform::Bitmap picture = platform::Bitmap::create(PaperPicture::kWidth, PaperPicture::kHeight,
                                                      platform::Bitmap::Format::Rgb32);
  platform::PainterDc dc;
  dc.selectBitmap(picture);
  paper_->paintPaper(dc);
  // A black frame round the margins, and the view inside it.
  const platform::Pen old = dc.selectPen(platform::Pen(platform::PenStyle::Solid, 1, syscolours::black));
  const platform::Brush oldBrush = dc.selectBrush(platform::Brush::null());
  dc.rectangle(r.left, r.top, r.right, r.bottom);
  dc.selectPen(old);
  dc.selectBrush(oldBrush);
  // The view is inset by the frame's one pixel on each side, so a rectangle of 2 pixels or less
  // has no room for it and keeps just the frame.
  if (host_ && r.width() > 2 && r.height() > 2) {
    // The page in small, drawn as the print command draws it (black and white only prints so);
    // the direct drawing clears the flag when it ends.
    mapengine::renderState().options.Printing = true;
    host_->DirectDraw(dc, r.left + 1, r.top + 1, r.width() - 2, r.height() - 2, true, false,
                      item(IdBlackWhite).check() == 1);
    mapengine::renderState().options.Printing = false;
  }
  // Takes the bitmap out of the device context, which ends the drawing on it before the picture
  // receives it.
  dc.selectBitmap(platform::Bitmap());
  paper_->setPreview(picture);
}

// Saves the title for both pages, but the other values only for the page shown, so printing a
// route leaves the map's margins and options untouched. The dialog ends with `IdPrint`, which the
// caller of `ShowPage` gets as the result.
void TPrintdlg::onOK() {
  PrintSettings& s = printSettings();
  mapsearch::RoutePrintState& route = mapsearch::routePrintState();
  route.TitleP = mapengine::ShortStr(item(IdTitle).text().toStdString());
  if (page_ == PageRoute) {
    route.RoutePrintMode = (item(IdRouteMaps).check() == 1 ? 1 : 0) | (item(IdDirections).check() == 1 ? 2 : 0);
  } else {
    SetPrintMarginsInches(editMargins());
    s.maximized = item(IdMaximized).check() == 1;
    s.shading = item(IdShading).check() == 1;
    s.blackWhite = item(IdBlackWhite).check() == 1;
  }
  endDialog(IdPrint);
}

}  // namespace mapcontrol
