/*
 * Builds the directions panel and keeps its rows inside the list widget, each as raw row text
 * under Qt::UserRole. The delegate's draw and measure handlers fetch a row by index and pass it to
 * the directions list functions, so the item's own text is not what gets painted. Column widths
 * live in widths_, from which setColumns updates the header and the rows' width hints together.
 * The header follows the list's horizontal scroll bar.
 */
#include "mapcontrol/search/dialogs/routepanel.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QScrollBar>

#include "mapcontrol/search/dialogs/directionslist.h"
#include "mapcontrol/search/dialogs/formsupport.h"
#include "platform/gui/dialogunits.h"
#include "platform/gui/headerbar.h"
#include "platform/gui/ownerdraw.h"

namespace mapsearch {

RoutePanel::RoutePanel(QWidget* parent) : QWidget(parent) {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  frame_ = new QFrame(this);
  outer->addWidget(frame_);
  auto* box = new QVBoxLayout(frame_);
  box->setContentsMargins(1, 1, 1, 1);
  box->setSpacing(0);
  top_ = new QWidget(frame_);
  auto* topBox = new QVBoxLayout(top_);
  topBox->setContentsMargins(2, 0, 2, 0);
  topBox->setSpacing(0);
  status1_ = new QLabel(top_);
  status2_ = new QLabel(top_);
  topBox->addWidget(status1_);
  topBox->addWidget(status2_);
  box->addWidget(top_);
  header_ = new platform::HeaderBar(frame_);
  header_->setFixedHeight(18);
  box->addWidget(header_);
  list_ = new QListWidget(frame_);
  // Row heights depend on their text, so the list must ask for each one rather than reuse the
  // first.
  list_->setUniformItemSizes(false);
  auto* delegate = new platform::OwnerDrawDelegate(true, list_);
  delegate->setDrawHandler([this](platform::Dc& dc, const platform::DrawItemInfo& info) {
    // In the list's own font: a row is as high as that font's text (a larger one was cut off).
    platform::Font font;
    font.face = "MS Sans Serif";
    // Qt returns -1 from pixelSize() for a font sized in points; the floor of 1 keeps a zero or
    // negative size out of the height.
    font.height = -std::max(1, list_->font().pixelSize());
    dc.selectFont(font);
    DrawDirectionsRow(dc, rectOf(info.rect), row(info.index), info.index, info.selected, widths_);
  });
  delegate->setMeasureHandler([this](int i) { return rowHeight(i); });
  list_->setItemDelegate(delegate);
  // Rows as wide as their columns: a panel narrower than that (the docked one) scrolls sideways,
  // the header with the rows.
  list_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  connect(list_->horizontalScrollBar(), &QScrollBar::valueChanged, header_, [this](int x) { header_->setOffset(x); });
  box->addWidget(list_, 1);
  bottom_ = new QWidget(frame_);
  auto* bottomBox = new QHBoxLayout(bottom_);
  bottomBox->setContentsMargins(2, 0, 2, 0);
  info_ = new QLabel(bottom_);
  progress_ = new QProgressBar(bottom_);
  progress_->setTextVisible(false);
  progress_->setRange(0, 100);
  progress_->setFixedWidth(90);
  progress_->hide();
  bottomBox->addWidget(info_, 1);
  bottomBox->addWidget(progress_);
  box->addWidget(bottom_);
  for (QWidget* w : std::initializer_list<QWidget*>{status1_, status2_, info_}) {
    w->setFont(platform::dialogFont("MS Sans Serif", 8));
  }
  list_->setFont(platform::dialogFont("MS Sans Serif", 8));
  header_->setFont(platform::dialogFont("MS Sans Serif", 8));
  // Starts with the strips as thin lines of 1 and 2 pixels and the status and info labels hidden,
  // until the owner sets other heights.
  setStrips(1, 2, false);
  setBevel(true);
}

// The two status lines need a top strip of more than 20 pixels: at 20 both are hidden, at 21 both
// show.
void RoutePanel::setStrips(int top, int bottom, bool infoShown) {
  top_->setFixedHeight(top);
  status1_->setVisible(top > 20);
  status2_->setVisible(top > 20);
  bottom_->setFixedHeight(bottom);
  info_->setVisible(infoShown);
}

// Reads back the height set by setFixedHeight through the maximum, which holds that value before
// the layout has run.
int RoutePanel::topStrip() const { return top_->height() > 0 ? top_->maximumHeight() : 0; }
int RoutePanel::bottomStrip() const { return bottom_->maximumHeight(); }

void RoutePanel::setBevel(bool on) { frame_->setFrameStyle(on ? QFrame::Panel | QFrame::Sunken : QFrame::NoFrame); }

// widths_ must be replaced first, because the new size hints come from rowWidth(), which sums it.
void RoutePanel::setColumns(const std::array<int, 10>& widths, bool km) {
  widths_ = widths;
  std::vector<QString> captions;
  std::vector<int> w;
  for (int c = 0; c < 10; ++c) {
    captions.push_back(QString::fromLatin1(DirectionColumnCaption(c, km)));
    w.push_back(widths[size_t(c)]);
  }
  header_->setSections(captions, w);
  // The new sections must line up with rows that may already be scrolled sideways, and no scroll
  // signal arrives to move them.
  header_->setOffset(list_->horizontalScrollBar()->value());
  for (int i = 0; i < list_->count(); ++i) list_->item(i)->setData(Qt::SizeHintRole, QSize(rowWidth(), 0));
  list_->viewport()->update();
}

// A column of zero or negative width adds nothing: widths 100, 0, -5 and 50 give 150.
int RoutePanel::rowWidth() const {
  int total = 0;
  for (int w : widths_) total += std::max(0, w);
  return total;
}

int RoutePanel::rowCount() const { return list_->count(); }

// An index without an item gives an empty row, so the draw and measure handlers need no check of
// their own.
std::string RoutePanel::row(int i) const {
  if (i < 0 || i >= list_->count()) return {};
  return list_->item(i)->data(Qt::UserRole).toByteArray().toStdString();
}

std::vector<std::string> RoutePanel::rows() const {
  std::vector<std::string> out;
  for (int i = 0; i < list_->count(); ++i) out.push_back(row(i));
  return out;
}

void RoutePanel::clearRows() { list_->clear(); }

// The row is stored as a byte array, so row() returns the same bytes without a text conversion.
// The item's visible text is just its number, counted from 1.
void RoutePanel::addRow(const std::string& row) {
  auto* it = new QListWidgetItem(QString::number(list_->count() + 1));
  it->setData(Qt::UserRole, QByteArray::fromStdString(row));
  it->setData(Qt::SizeHintRole, QSize(rowWidth(), 0));  // the height is the row's own (measured)
  list_->addItem(it);
}

// Measured with the list's current font, the same one the draw handler selects, so height and
// drawing agree.
int RoutePanel::rowHeight(int i) const {
  return DirectionsRowHeight(row(i), QFontMetrics(list_->font()).height());
}

}  // namespace mapsearch
