/*
 * Shows the engine's internal tables in a modal dialog: map files, memory pool slots, the current
 * view, the palette and a compass. Free functions turn engine state into text rows, and refresh
 * splits or copies these rows into the lists, so the display is a snapshot until refresh runs
 * again. The shading and renderer check boxes are different: each writes its engine flag as soon
 * as it is clicked. The compass and palette are small windows of their own that paint from the
 * values handed to them.
 */
#include "mapcontrol/control/dialogs/tgendlg.h"

#include <QAbstractScrollArea>
#include <QSlider>

#include <filesystem>

#include "mapcontrol/control/dialogs/dialoghost.h"
#include "mapcontrol/control/dialogs/tmemdlg.h"
#include "mapcontrol/engine/draw/renderstate.h"
#include "mapcontrol/engine/engine.h"
#include "mapcontrol/engine/mapconfig.h"
#include "mapcontrol/engine/mapfiles.h"
#include "mapcontrol/engine/render/rendererstate.h"
#include "mapcontrol/engine/streetnames.h"
#include "mapcontrol/engine/textutil.h"
#include "mapcontrol/engine/viewload.h"
#include "mapcontrol/engine/viewport.h"
#include "mapcontrol/widgets/widgetsupport.h"
#include "platform/core/numbers.h"
#include "platform/core/textfields.h"
#include "platform/draw/dcpainter.h"

namespace mapcontrol {
namespace {

using platform::ControlKind;
using mapengine::mapFiles;

// Pixel widths for the cells of one FatRows line: three slots of three cells each (20, 20, 50),
// then one more cell of 20.
constexpr int kFatCellWidths[10] = {20, 20, 50, 20, 20, 50, 20, 20, 50, 20};
// In the order of the fields that FilesRow joins; refresh puts field c into column c, so the two
// must change together.
const char* const kFileColumns[6] = {"ID", "Type", "Name", "Pg", "Stat", "Vis"};
constexpr int kFileColumnWidths[6] = {32, 40, 72, 24, 24, 18};

std::string pad4(int32_t v) { return mapengine::PadStr(mapengine::IntToShortStr(v), 4).str(); }

// A text cut with "..." so that it fits a width.
std::string fitted(const platform::Dc& dc, const std::string& text, int width) {
  // Text that already fits is returned whole. Otherwise characters go from the end until the rest
  // fits together with the dots; in a column too narrow even for those, the dots alone are
  // returned.
  if (dc.textExtent(text).width <= width) return text;
  std::string cut = text;
  while (!cut.empty() && dc.textExtent(cut + "...").width > width) cut.pop_back();
  return cut + "...";
}

// The nine greys across the compass strip.
constexpr platform::ColorRef kCompassGreys[9] = {
    platform::ColorRef(0x000000), platform::ColorRef(0x3F3F3F), platform::ColorRef(0x808080),
    platform::ColorRef(0xB8B8B8), platform::ColorRef(0xC0C0C0), platform::ColorRef(0xB0B0B0),
    platform::ColorRef(0x808080), platform::ColorRef(0x3F3F3F), platform::ColorRef(0x000000)};

}  // namespace

// A leading Y decides before the length is looked at, so even a short name of that kind is "ST".
// Otherwise characters 6 and 7 hold the code: "AAAAA94" gives "Hydro", and "AAAAA9" is too short
// and gives "Other".
std::string MapFileType(std::string_view name) {
  if (!name.empty() && (name[0] == 'Y' || name[0] == 'y')) return "ST";
  // Short names have no characters 6 and 7.
  if (name.size() < 7) return "Other";
  const std::string_view code = name.substr(5, 2);
  if (code == "93") return "Cnty";
  if (code == "94") return "Hydro";
  if (code == "95") return "State";
  if (code == "97") return "Airpt";
  if (code == "98") return "City";
  if (code == "99") return "HwyNt";
  return "Other";
}

// Joins six fields with colons for refresh to split again. A file with tag 12, name "AAAAA93", in
// view, 4 pages, no flags and a visible layer gives "12:Cnty:AAAAA93+:4:F:Y". Files count from 1,
// and an index out of range gives an empty string.
std::string FilesRow(int i) {
  mapengine::MapFiles& files = mapFiles();
  if (i < 1 || i > files.count()) return {};
  const mapengine::TMapFileRec& f = files.entry(i);
  std::string row = std::to_string(f.tag) + ":" + MapFileType(f.name.view()) + ":" + f.name.str();
  if (files.MapFileInView(i)) row += "+";
  row += ":" + std::to_string(mapengine::engine().pool.EmsCountTagPages(f.tag));
  row += std::string(":") + (f.flags != 0 ? "T" : "F");
  // Asking whether the layer shows selects the file, which makes its tag current: a look at the
  // tables must not move where the next allocation goes.
  mapengine::EmsPool& pool = mapengine::engine().pool;
  const int32_t tag = pool.CurrentTag;
  row += std::string(":") + (files.SelectMapFile(i) ? "Y" : "N");
  pool.CurrentTag = tag;
  return row;
}

std::string FatLine() {
  const mapengine::EmsPool& pool = mapengine::engine().pool;
  return "Current:" + pad4(pool.CurrentTag) + " LOG:" + pad4(pool.PageCursor) + " HIGH:" + pad4(pool.highest()) +
         " Free Memory:" + std::to_string(pool.freeBytes());
}

// Puts three slots on a line, each as number, tag and fill in tab-separated cells, which the
// list's draw handler splits again. With 4 as the highest slot, the first line holds slots 0 to 2
// and the second holds 3 and 4.
std::vector<std::string> FatRows() {
  const mapengine::EmsPool& pool = mapengine::engine().pool;
  std::vector<std::string> rows;
  std::string row;
  // The highest slot is itself included, hence the <= in the test.
  for (int n = 0; n <= pool.highest(); ++n) {
    const mapengine::EmsPool::Slot& s = pool.slot(n);
    row += std::to_string(n) + ":\t" + std::to_string(s.tag) + "\t(" + std::to_string(s.fill) + ")\t";
    if (n % 3 == 2) {
      rows.push_back(row);
      row.clear();
    }
  }
  // The last line may hold only one or two slots; without this they would be lost.
  if (!row.empty()) rows.push_back(row);
  return rows;
}

void PurgeMapFileFlags() {
  mapengine::MapFiles& files = mapFiles();
  // The mask keeps the MfUnload bit where it was set and clears every other flag. No file is
  // unloaded here, and no pool page is released.
  for (int i = 1; i <= files.count(); ++i) files.entry(i).flags &= mapengine::MfUnload;
}

platform::Bitmap CompassStrip(int width, int height) {
  // At least 8 pixels each way, so that the bitmap is never empty and the division by width below
  // is never by zero.
  width = std::max(width, 8);
  height = std::max(height, 8);
  platform::Bitmap b = platform::Bitmap::create(width, height, platform::Bitmap::Format::Rgb32);
  platform::PainterDc dc;
  dc.selectBitmap(b);
  for (int x = 0; x < width; ++x) {
    // x * 8 / width cuts the strip into eight bands of shade: at a width of 352 each is 44 pixels,
    // so x = 100 takes entry 2.
    const platform::Pen old = dc.selectPen(platform::Pen(platform::PenStyle::Solid, 1, kCompassGreys[x * 8 / width]));
    dc.moveTo(x, 0);
    dc.lineTo(x, height);
    // The old pen goes back before the new one is destroyed at the end of the pass.
    dc.selectPen(old);
  }
  dc.setBackgroundMode(platform::BackgroundMode::Transparent);
  dc.setTextColour(syscolours::white);
  platform::Font big;
  big.face = "Arial";
  big.height = pointFontHeight(dc, 140);
  platform::Font small = big;
  small.height = pointFontHeight(dc, 100);
  const char* const main[5] = {"N", "E", "S", "W", "N"};
  const char* const between[4] = {"NE", "SE", "SW", "NW"};
  // Five letters at the quarter points: at a width of 352 they stand at 0, 88, 176, 264 and 352. N
  // is centred on both ends and cut in half by each, so the halves join when CompassBox lays two
  // copies side by side.
  for (int q = 0; q <= 4; ++q) {
    const int x = q * width / 4;
    dc.selectFont(big);
    dc.setTextAlign(platform::textalign::Centre | platform::textalign::Bottom);
    dc.textOut(x, height, main[q]);
    // The letter stands at the bottom, so its tick fills the upper half; -1 takes the line's end
    // past the top row.
    drawLine(dc, x, height / 2, x, -1, syscolours::white);
  }
  for (int q = 0; q < 4; ++q) {
    // Starts an eighth in, midway between the main letters: 44, 132, 220 and 308 at a width of
    // 352. Text and tick swap halves here, with the name at the top.
    const int x = width / 8 + q * width / 4;
    dc.selectFont(small);
    dc.setTextAlign(platform::textalign::Centre | platform::textalign::Top);
    dc.textOut(x, 0, between[q]);
    drawLine(dc, x, height / 2, x, height, syscolours::white);
  }
  return b;
}

// --- CompassBox

CompassBox::CompassBox(QWidget* parent) : Window(parent) {}

void CompassBox::setAngle(int degrees) {
  // The remainder of a negative number is negative in C++, hence the added 360: -90 becomes 270,
  // and 725 becomes 5. onPaint relies on 0..359 for its shift.
  angle_ = ((degrees % 360) + 360) % 360;
  invalidate(QRect(), false);
}

void CompassBox::setStrip(const platform::Bitmap& strip) {
  strip_ = strip;
  invalidate(QRect(), false);
}

void CompassBox::onPaint(platform::Dc& dc, const QRegion&) {
  const int w = width(), h = height();
  // Fills the whole box first, as there may be no strip yet; then only this ground and the marker
  // are seen.
  dc.fillRect({0, 0, w, h}, platform::Brush::solid(syscolours::btnFace));
  if (!strip_.isNull()) {
    platform::PainterDc source;
    source.selectBitmap(strip_);
    // Shifted left by the angle and repeated once to its right, so that the strip wraps.
    const int shift = strip_.width() * angle_ / 360;
    dc.bitBlt(-shift, 0, strip_.width(), strip_.height(), source, 0, 0, platform::BlitOp::SrcCopy);
    // The second copy fills what the first leaves free on the right. With a strip of 352 and an
    // angle of 90 the shift is 88, so the copies start at -88 and 264.
    dc.bitBlt(strip_.width() - shift, 0, strip_.width(), strip_.height(), source, 0, 0, platform::BlitOp::SrcCopy);
  }
  // The red mark stays at the middle of the lower edge while the strip moves behind it, and is
  // drawn last so that the strip does not cover it.
  dc.fillRect({w / 2 - 2, h - 8, w / 2 + 2, h}, platform::Brush::solid(platform::ColorRef::rgb(255, 0, 0)));
}

// --- PaletteGrid

PaletteGrid::PaletteGrid(QWidget* parent) : Window(parent) {}

void PaletteGrid::setMapping(Mapping m) {
  mapping_ = m;
  invalidate(QRect(), false);
}

void PaletteGrid::onPaint(platform::Dc& dc, const QRegion&) {
  // The map palette is what there is to show here (the first 24 entries of the shade table).
  std::vector<platform::ColorRef> entries;
  for (int i = 0; i < 24; ++i) entries.push_back(mapengine::FillColor(i));
  // Cells are sized for a grid of 16 by 16, though the 24 entries fill only one row and a half. At
  // 200 by 200 a cell is 12 pixels and the 8 left over give a margin of 4, so entry 17 (row 1,
  // column 1) starts at 16, 16.
  const int cw = width() / 16, ch = height() / 16;
  const int ox = (width() % 16) / 2, oy = (height() % 16) / 2;
  dc.fillRect({0, 0, width(), height()}, platform::Brush::solid(syscolours::btnFace));
  std::vector<std::string> lines;
  for (int i = 0; i < int(entries.size()); ++i) {
    const int row = i / 16, col = i % 16;
    platform::ColorRef c = entries[size_t(i)];
    // The three mappings differ on a palette device only; they all draw the entry's colour here.
    if (mapping_ == Mapping::Logical) c = platform::ColorRef(c.value() | 0x02000000u);
    const int x = ox + col * cw, y = oy + row * ch;
    // Leaves a pixel free on each side of the colour, and keeps at least one pixel of it when the
    // window is very small.
    dc.fillRect({x + 1, y + 1, x + 1 + std::max(cw - 2, 1), y + 1 + std::max(ch - 2, 1)}, platform::Brush::solid(c));
    lines.push_back(platform::cformat("%d:%02X.%02X.%02X", i, c.red(), c.green(), c.blue()));
  }
  // Reported at every paint; the receiver has to cope with getting the same lines again.
  if (onLines) onLines(lines);
}

// --- TGendlg

TGendlg::TGendlg(QWidget* parent) : FormDialog(QStringLiteral("Map Blocks"), kWidth, kHeight, parent) {}

TGendlg::~TGendlg() = default;

void TGendlg::buildForm() {
  platform::DialogItem tabs = add(IdTabs, ControlKind::Tab, {}, QRect(4, 4, 352, 22));
  for (const char* t : {"Files", "FAT", "Views", "Palette", "Controls"}) tabs.addString(QString::fromLatin1(t));
  addCommand(IdTabs, [this] { selectPage(item(IdTabs).curSel()); }, platform::Notify::SelectionChanged);
  QWidget* files = addPage(QRect(4, 28, 352, 220));
  QWidget* fat = addPage(QRect(4, 28, 352, 220));
  QWidget* views = addPage(QRect(4, 28, 352, 220));
  QWidget* palette = addPage(QRect(4, 28, 352, 220));
  QWidget* controls = addPage(QRect(4, 28, 352, 220));
  add(IdFolder, ControlKind::Static, {}, QRect(6, 256, 268, 16));
  add(platform::kIdOk, ControlKind::PushButton, QStringLiteral("&Ok"), QRect(280, 252, 75, 25));

  // Files
  platform::DialogItem list = add(IdFiles, ControlKind::ListView, {}, QRect(0, 0, 240, 196), 0, files);
  // The column index is the field index of FilesRow, starting at 0 with the tag.
  for (int c = 0; c < 6; ++c) list.insertColumn(c, QString::fromLatin1(kFileColumns[c]), kFileColumnWidths[c]);
  add(platform::kIdStatic, ControlKind::Static, QStringLiteral("System Info:"), QRect(246, 0, 104, 14), 0, files);
  add(IdBlocks, ControlKind::Static, {}, QRect(246, 16, 104, 30), 0, files);
  add(IdFileCount, ControlKind::Static, {}, QRect(246, 50, 104, 14), 0, files);
  add(IdPageSum, ControlKind::Static, {}, QRect(246, 66, 104, 14), 0, files);
  add(IdPurge, ControlKind::PushButton, QStringLiteral("Purge"), QRect(246, 172, 100, 24), 0, files);
  addCommand(IdPurge, [this] { purge(); });

  // FAT
  add(IdFatLine, ControlKind::Static, {}, QRect(0, 0, 352, 16), 0, fat);
  platform::DialogItem fatList = add(IdFat, ControlKind::ListBox, {}, QRect(0, 18, 352, 172),
                                     platform::kStyleOwnerDrawFixed, fat);
  fatList.setMeasureItemHandler([](int) { return 16; });
  fatList.setDrawItemHandler([this](platform::Dc& dc, const platform::DrawItemInfo& info) {
    // QRect's right() and bottom() name the last pixel inside, while Rect ends one past it, hence
    // the added 1.
    const platform::Rect r{info.rect.left(), info.rect.top(), info.rect.right() + 1, info.rect.bottom() + 1};
    const platform::ColorRef back =
        info.selected ? platform::ColorRef::rgb(0, 0, 255)
                      : (info.index % 2 ? platform::ColorRef::rgb(255, 255, 224) : syscolours::white);
    dc.fillRect(r, platform::Brush::solid(back));
    dc.selectFont(controlFont());
    dc.setBackgroundMode(platform::BackgroundMode::Transparent);
    dc.setTextColour(info.selected ? syscolours::white : syscolours::black);
    dc.setTextAlign(platform::textalign::Left | platform::textalign::Top);
    // Reads the row back from the list item, so the handler draws what refresh last stored and
    // does not ask the pool again.
    const std::vector<std::string> cells = platform::splitFields(item(IdFat).string(info.index).toStdString());
    int x = r.left + 2;
    // Bounded by the cells and by the width table, so a row with more cells than widths cannot
    // read past the table.
    for (size_t c = 0; c < cells.size() && c < std::size(kFatCellWidths); ++c) {
      const std::string text = mapengine::ProperCase(mapengine::ShortStr(cells[c])).str();
      dc.textOut(x, r.top + 1, fitted(dc, text, kFatCellWidths[c]));
      x += kFatCellWidths[c];
    }
  });
  add(IdCollapse, ControlKind::PushButton, QStringLiteral("&Collapse Fat"), QRect(0, 194, 100, 22),
      platform::kStyleDisabled, fat);

  // Views
  add(IdUpper, ControlKind::Static, {}, QRect(0, 0, 170, 14), 0, views);
  add(IdLower, ControlKind::Static, {}, QRect(0, 16, 170, 14), 0, views);
  add(IdRatio, ControlKind::Static, {}, QRect(0, 32, 170, 14), 0, views);
  add(IdExtents, ControlKind::Static, {}, QRect(0, 48, 170, 14), 0, views);
  add(IdTotalMem, ControlKind::Static, {}, QRect(0, 64, 200, 14), 0, views);
  add(IdShadow, ControlKind::CheckBox, QStringLiteral("&Shadow Border"), QRect(0, 90, 140, 17), 0, views);
  add(IdShields, ControlKind::CheckBox, QStringLiteral("Shields"), QRect(0, 110, 140, 17), 0, views);
  add(IdAllVisible, ControlKind::CheckBox, QStringLiteral("All Visible"), QRect(0, 130, 140, 17), 0, views);
  add(platform::kIdStatic, ControlKind::GroupBox, QStringLiteral(" Shading "), QRect(200, 84, 140, 100), 0, views);
  add(IdStates, ControlKind::CheckBox, QStringLiteral("States"), QRect(210, 100, 120, 17), 0, views);
  add(IdCounty, ControlKind::CheckBox, QStringLiteral("County"), QRect(210, 120, 120, 17), 0, views);
  add(IdMcd, ControlKind::CheckBox, QStringLiteral("MCD"), QRect(210, 140, 120, 17), 0, views);
  add(IdPlace, ControlKind::CheckBox, QStringLiteral("Place"), QRect(210, 160, 120, 17), 0, views);
  add(IdPrint, ControlKind::PushButton, QStringLiteral("&Print"), QRect(0, 192, 75, 22), platform::kStyleDisabled,
      views);
  add(IdMaximize, ControlKind::PushButton, QStringLiteral("&Maximize"), QRect(80, 192, 75, 22),
      platform::kStyleDisabled, views);
  add(IdReset, ControlKind::PushButton, QStringLiteral("&Reset"), QRect(160, 192, 75, 22), platform::kStyleDisabled,
      views);
  // Ties a check box to the engine flag it switches. The reference leads to the setting itself,
  // not to a copy.
  struct Switch {
    int id;
    bool& flag;
  };
  mapengine::MapSettings& s = mapengine::mapSettings();
  mapengine::RendererSettings& r = mapengine::renderer().settings;
  for (const Switch& sw : {Switch{IdShadow, s.Shadows}, Switch{IdStates, s.StateShading},
                           Switch{IdCounty, s.CountyShading}, Switch{IdMcd, s.McdShading},
                           Switch{IdPlace, s.PlaceShading}, Switch{IdShields, r.ShieldSwitch},
                           Switch{IdAllVisible, r.AllClasses}}) {
    // Takes the address of the engine's flag, since the Switch entries are gone after the loop
    // while the command runs much later. Capturing sw itself would leave the handler with a
    // dangling reference.
    bool* flag = &sw.flag;
    const int id = sw.id;
    // Takes effect at the click. There is no Cancel button to bring the old value back.
    addCommand(id, [this, flag, id] { *flag = item(id).check() == 1; });
  }

  // Palette
  palette_ = new PaletteGrid(palette);
  palette_->setGeometry(0, 0, 200, 200);
  palette_->onLines = [this](const std::vector<std::string>& lines) {
    platform::DialogItem l = item(IdPaletteList);
    // The grid reports at every paint, so a list that already has as many lines is left alone.
    // Refilling it each time would lose its selection and scroll position.
    if (l.count() == int(lines.size())) return;
    l.resetContent();
    for (const std::string& line : lines) l.addString(QString::fromStdString(line));
  };
  palette_->show();
  add(platform::kIdStatic, ControlKind::GroupBox, QStringLiteral(" Mapping "), QRect(206, 0, 140, 70), 0, palette);
  add(IdRgb, ControlKind::RadioButton, QStringLiteral("RGB"), QRect(214, 14, 120, 17), platform::kStyleGroup, palette);
  add(IdRealized, ControlKind::RadioButton, QStringLiteral("Realized"), QRect(214, 32, 120, 17), 0, palette);
  add(IdLogical, ControlKind::RadioButton, QStringLiteral("Logical"), QRect(214, 50, 120, 17), 0, palette);
  add(IdPaletteList, ControlKind::ListBox, {}, QRect(206, 74, 140, 126), 0, palette);
  addCommand(IdRgb, [this] { palette_->setMapping(PaletteGrid::Mapping::Rgb); });
  addCommand(IdRealized, [this] { palette_->setMapping(PaletteGrid::Mapping::Realized); });
  addCommand(IdLogical, [this] { palette_->setMapping(PaletteGrid::Mapping::Logical); });

  // Controls
  compass_ = new CompassBox(controls);
  compass_->setGeometry(0, 0, 352, 40);
  compass_->show();
  platform::DialogItem angle = add(IdAngle, ControlKind::Slider, {}, QRect(0, 44, 352, 20), 0, controls);
  // Stops at 359, as 360 would show the same as 0.
  angle.setRange(0, 359);
  addCommand(IdAngle, [this] { compass_->setAngle(item(IdAngle).pos()); }, platform::Notify::Scrolled);
  add(IdCompass, ControlKind::PushButton, QStringLiteral("Compass"), QRect(0, 70, 80, 24), 0, controls);
  // The strip is made on request, at the compass's own size; until the first press the box has no
  // strip to draw.
  addCommand(IdCompass, [this] { compass_->setStrip(CompassStrip(compass_->width(), compass_->height())); });
  add(IdControlsList, ControlKind::ListBox, {}, QRect(0, 100, 352, 110), 0, controls);
}

void TGendlg::fillForm() {
  // The folder of the search files, as the form was made.
  std::string data3 = mapengine::mapSettings().Path_data3;
  while (data3.size() > 1 && data3.back() == '/') data3.pop_back();
  item(IdFolder).setText(QString::fromStdString(data3));
  item(IdTotalMem).setText(QStringLiteral("Total Mem:%1").arg(PhysicalMemorySize()));
  item(IdRgb).setCheck(1);
  turnToPage(IdTabs, PageFiles);
  // Does the rest of the filling, so that opening the dialog and purging show the tables by the
  // same path.
  refresh();
}

void TGendlg::selectPage(int page) {
  // PageControls is the last page; a number outside the pages changes nothing.
  if (page < 0 || page > PageControls) return;
  showPage(page);
}

void TGendlg::refresh() {
  mapengine::MapFiles& files = mapFiles();
  platform::DialogItem list = item(IdFiles);
  // Emptied first, because the rows are inserted anew on every call and would otherwise pile up.
  list.resetContent();
  int pages = 0;
  for (int i = 1; i <= files.count(); ++i) {
    // Files count from 1 and list rows from 0, hence i - 1 below. As i stays within the count,
    // FilesRow does not return its empty string here.
    const std::vector<std::string> fields = platform::splitFields(FilesRow(i), ':');
    list.insertItem(i - 1, QString::fromStdString(fields[0]));
    for (size_t c = 1; c < fields.size() && c < 6; ++c)
      list.setItemText(i - 1, int(c), QString::fromStdString(fields[c]));
    pages += mapengine::engine().pool.EmsCountTagPages(files.entry(i).tag);
  }
  const mapengine::TViewRec& v = mapengine::CurView();
  // Shows the block codes of two opposite corners of the view: left and bottom, then right and
  // top.
  item(IdBlocks).setText(QString::fromStdString(mapengine::BlockCodeAt(v.Left, v.Bottom).str() + ".." +
                                                mapengine::BlockCodeAt(v.Right, v.Top).str()));
  item(IdFileCount).setText(QStringLiteral("Files: %1").arg(files.count()));
  item(IdPageSum).setText(QStringLiteral("Pages: %1").arg(pages));

  // Read after the file rows were made. FilesRow puts the pool's current tag back, so the tag
  // shown here is not one that listing the files has selected.
  item(IdFatLine).setText(QString::fromStdString(FatLine()));
  platform::DialogItem fat = item(IdFat);
  fat.resetContent();
  for (const std::string& row : FatRows()) fat.addString(QString::fromStdString(row));

  const mapengine::RendererSettings& r = mapengine::renderer().settings;
  // The first and last entries of the zoom distances stand for the whole table.
  item(IdUpper).setText(QString::fromStdString("Upper:" + mapengine::RealToDecStr(r.ZoomDistances.front()).str()));
  item(IdLower).setText(QString::fromStdString("Lower:" + mapengine::RealToDecStr(r.ZoomDistances.back()).str()));
  item(IdShields).setCheck(r.ShieldSwitch ? 1 : 0);
  item(IdAllVisible).setCheck(r.AllClasses ? 1 : 0);
  item(IdRatio).setText(QStringLiteral("Ratio:%1").arg(mapengine::viewLoadState().LayerDivisor));
  item(IdExtents).setText(QStringLiteral("Extents:%1 x %2").arg(v.DrawWidth).arg(v.DrawHeight));
  const mapengine::MapSettings& s = mapengine::mapSettings();
  item(IdShadow).setCheck(s.Shadows ? 1 : 0);
  item(IdStates).setCheck(s.StateShading ? 1 : 0);
  item(IdCounty).setCheck(s.CountyShading ? 1 : 0);
  item(IdMcd).setCheck(s.McdShading ? 1 : 0);
  item(IdPlace).setCheck(s.PlaceShading ? 1 : 0);
}

void TGendlg::purge() {
  PurgeMapFileFlags();
  // The file list is a snapshot, so its Stat column would go on showing the old flags without
  // this.
  refresh();
}

int ShowMapBlocksDialog(DialogHost& host) {
  TGendlg dialog(host.dialogParent());
  return dialog.runModal();
}

}  // namespace mapcontrol
