#pragma once
// TPrintdlg: the "Printer" dialog (408 pixels wide) over the print settings: the printer and its
// paper, the page title, and on its map page the four margins (typed, stepped by 0.25 inch within
// 0..4, or dragged on a picture of the paper), "Maximized", shading and black and white, a preview
// of the view inside the margins; on its route page the route parts. "&Setup..." opens the printer
// set-up and swaps the margins with the paper's orientation.
//
// "&Print" stores what its page shows and ends with 1; "&Cancel", Escape and the close box store
// nothing and end with 2. The controls are filled once, when the dialog is shown.
//
// The paper picture's geometry and the spin and drag rules are the functions below.
#include <array>
#include <string>

#include "mapcontrol/control/dialogs/formdialog.h"
#include "platform/draw/gdibitmap.h"
#include "platform/draw/gdigeometry.h"
#include "platform/gui/window.h"

namespace mapcontrol {

class DialogHost;
class TPrintdlg;
class Tspdbtn;

// The paper in the picture box: landscape paper is (box width - 40) wide and 17/22 of that high,
// portrait paper (box height - 40) high and 17/22 of that wide, centred; the inner area (where
// the margins are measured) lies 8 pixels inside it.
struct PaperLayout {
  platform::Rect paper;
  int innerWidth = 0, innerHeight = 0;
  double pageWidthIn = 1, pageHeightIn = 1;
};
PaperLayout LayoutPaper(int boxWidth, int boxHeight, bool landscape, double pageWidthIn, double pageHeightIn);
// The margin rectangle for margins (left, right, top, bottom in inches); all 0 when maximized.
platform::Rect MarginRect(const PaperLayout& paper, const std::array<double, 4>& margins, bool maximized);
// The margins a rectangle stands for (the inverse of MarginRect).
std::array<double, 4> MarginsOfRect(const PaperLayout& paper, const platform::Rect& rect);

// The part of the margin rectangle under a point, within `tolerance` pixels of its edges.
enum class DragPart { None, Left, Right, Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Move };
DragPart HitMarginRect(const platform::Rect& rect, int x, int y, int tolerance = 3);
// A spin button press: the edit's number rounded to the nearest 0.25, one step up or down, within
// 0..4 inches.
double SpinMargin(const std::string& text, bool up);
// A margin typed into an edit: empty is 0, a negative number 0, text that is no number keeps
// `previous`.
double MarginOfText(const std::string& text, double previous);

class PaperPicture : public platform::Window {
 public:
  static constexpr int kWidth = 185;
  static constexpr int kHeight = 173;
  explicit PaperPicture(TPrintdlg& owner, QWidget* parent);

  void setLayout(const PaperLayout& layout, const platform::Rect& marginRect, bool locked);
  const PaperLayout& layout() const { return layout_; }
  const platform::Rect& marginRect() const { return rect_; }
  DragPart grabbed() const { return grabbed_; }
  // The preview: a picture of the whole box with the view drawn in the margin rectangle; dropped
  // when the rectangle changes.
  void setPreview(const platform::Bitmap& picture);
  bool hasPreview() const { return !preview_.isNull(); }
  const platform::Bitmap& previewPicture() const { return preview_; }
  // The box as it shows without a preview: its frame, the paper with its shadow, the margins.
  void paintPaper(platform::Dc& dc) const;

 protected:
  void onPaint(platform::Dc& dc, const QRegion& region) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  void drag(int x, int y);

  TPrintdlg& owner_;
  PaperLayout layout_;
  platform::Rect rect_;
  bool locked_ = false;
  DragPart grabbed_ = DragPart::None;
  int grabX_ = 0, grabY_ = 0;
  platform::Rect grabRect_;
  platform::Bitmap preview_;
};

class TPrintdlg : public FormDialog {
 public:
  static constexpr int kWidth = 408;
  static constexpr int kMapHeight = 387;    // the form with its frame and caption
  static constexpr int kRouteHeight = 250;
  static constexpr int kFrameHeight = 38;   // what the frame and caption take of the form's height

  enum Id : int {
    IdPrinter = 100, IdSize, IdTitle,
    IdLeft = 110, IdRight, IdTop, IdBottom, IdMaximized, IdShading, IdBlackWhite, IdPreview, IdPrintable,
    IdRouteMaps = 130, IdDirections,
    IdSetup = 140,
  };
  static constexpr int IdPrint = platform::kIdOk;
  // The margin edits by the spin buttons' tags (1 left, 2 top, 3 bottom, 4 right).
  static int editOfTag(int tag);
  enum Page : int { PageMap = 0, PageRoute = 1 };

  // `host` draws the preview; without one "Preview" draws only the frame.
  explicit TPrintdlg(DialogHost* host, QWidget* parent = nullptr);
  ~TPrintdlg() override;

  // Shows page 0 (map) or 1 (route) modally: 1 after "&Print", 2 after "&Cancel".
  int ShowPage(int page);
  int currentPage() const { return page_; }
  int formHeight() const { return formHeight_; }

  // --- what the controls do (public for tests)
  void spin(int tag, bool up);
  Tspdbtn* spinButton(int tag) const;
  void setup();
  void preview();
  void placeMarginRect();
  // The margins the edits show (left, right, top, bottom), as they would be stored.
  std::array<double, 4> editMargins() const;
  void marginsDragged(const std::array<double, 4>& margins, const std::array<bool, 4>& changed);
  PaperPicture* paper() const { return paper_; }
  // The page's printable size in inches as the printer reports it (1 when it reports nothing).
  double pageWidthIn() const { return pageWidthIn_; }
  double pageHeightIn() const { return pageHeightIn_; }

 protected:
  void buildForm() override;
  void fillForm() override;
  void onOK() override;

 private:
  void refreshPrinter();
  void writeMargins(const std::array<double, 4>& margins);

  DialogHost* host_;
  int page_ = PageMap;
  int formHeight_ = kMapHeight;
  double pageWidthIn_ = 1, pageHeightIn_ = 1;
  bool landscape_ = false;
  PaperPicture* paper_ = nullptr;
  Tspdbtn* spins_[5] = {};
};

}  // namespace mapcontrol
