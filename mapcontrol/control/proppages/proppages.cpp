/*
 * Builds the four property pages of the map control and moves values between their widgets and the
 * control's properties, which are reached by name. The four pages follow one path: build() makes
 * the widgets, load() reads the properties into them, edits call markChanged(), and store() writes
 * the widgets' state back. build() has to come first, because it fills the lists and pointers that
 * load() and store() work through. The widgets belong to their Qt parents and the pages hold them
 * through QPointer, so a widget that is gone reads as null. The first failed read or write ends
 * load() or store() with its error, and the writes made before it stay in the control.
 * propertyPageCreator() hands the page classes out by index.
 */
#include "mapcontrol/control/proppages/proppages.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

#include "mapcontrol/control/dialogs/tpdlg.h"
#include "mapcontrol/control/mapobject/tvxobject.h"
#include "mapcontrol/control/tdefaultabout.h"
#include "mapcontrol/engine/mapconfig.h"
#include "mapcontrol/widgets/controlpictures.h"
#include "mapcontrol/widgets/tspdbtn.h"
#include "platform/comlite/propertypage.h"
#include "platform/core/numbers.h"
#include "platform/gui/compactstyle.h"
#include "platform/gui/dialogunits.h"
#include "platform/gui/promptservice.h"

namespace mapcontrol {

using comlite::HResult;
using comlite::Variant;
using comlite::VarType;
namespace hresult = comlite::hresult;

// The result order, states then data 1 to 3, is the row order of the "Paths" page; driveChosen()
// copies by index, so the two must change together.
std::vector<std::string> dataFoldersOn(const std::string& mount) {
  // Trailing slashes go first so that the join gives exactly one: "/mnt/d/" becomes "/mnt/d" and
  // then "/mnt/d/vexel40/data1". The root "/" shrinks to an empty string and still gives
  // "/vexel40/states".
  std::string base = mount;
  while (!base.empty() && base.back() == '/') base.pop_back();
  base += "/vexel40/";
  return {base + "states", base + "data1", base + "data2", base + "data3"};
}

// One click of the contrast spin button, in steps of 5 within 0 to 100. Text that does not parse
// counts as 0, so stepping up from "abc" gives 5.
int steppedContrast(const std::string& text, bool up) {
  const int64_t value = platform::parseInt(text).value_or(0);
  // Each direction is capped at the end it moves towards: 98 up gives 100, 3 down gives 0.
  const int64_t next = up ? std::min<int64_t>(value + 5, 100) : std::max<int64_t>(value - 5, 0);
  // The clamp covers typed values already beyond the other end: 250 down is 245 after the step and
  // ends at 100, and -20 up is -15 and ends at 0.
  return static_cast<int>(std::clamp<int64_t>(next, 0, 100));
}

namespace {

QFont pageFont() { return platform::dialogFont(QStringLiteral("MS Sans Serif"), 8); }

// What the four pages share: a fixed-size form in the control's font, group captions in blue,
// and reading and writing properties by name.
class Page : public comlite::PropertyPageObject {
 protected:
  // The size is in pixels and is applied by makeForm(); the pages place their widgets by fixed
  // coordinates inside it.
  Page(std::string title, int width, int height) : PropertyPageObject(std::move(title)), width_(width), height_(height) {}

  // The bare form of a page, to be filled by build(). It is owned by `parent`, not by the page
  // object, which is why the pages keep their widgets in QPointers.
  QWidget* makeForm(QWidget* parent) {
    auto* form = new QWidget(parent);
    form->setFixedSize(width_, height_);
    const QFont font = pageFont();
    form->setFont(font);
    // The controls' measures as the dialogs'. A widget the style sheet styles no longer takes its
    // parent's font, so the sheet names it too.
    form->setStyle(platform::compactStyle());
    // The sheet gives the size in pixels, so the font from pageFont() must have a pixel size;
    // QFont::pixelSize() answers -1 for a font sized in points. The group caption colour is blue,
    // and the second colour rule keeps boxes and labels inside a group black.
    form->setStyleSheet(QStringLiteral("QWidget { font-family: \"%1\"; font-size: %2px; } QGroupBox { color: #0000ff; } "
                                       "QCheckBox, QRadioButton, QLabel { color: #000000; }")
                            .arg(font.family())
                            .arg(font.pixelSize()));
    return form;
  }
  QGroupBox* group(QWidget* parent, const char* caption, QRect r) {
    auto* g = new QGroupBox(QString::fromUtf8(caption), parent);
    g->setGeometry(r);
    return g;
  }
  // The object name identifies the widget, the position is relative to `parent`, and the property
  // behind the box is paired with it by the caller.
  QCheckBox* check(QWidget* parent, const char* name, const char* caption, int x, int y, int w = 150) {
    auto* c = new QCheckBox(QString::fromUtf8(caption), parent);
    c->setObjectName(QString::fromUtf8(name));
    c->setGeometry(x, y, w, 17);
    // toggled fires on a change of state from code as well as from a click, so a load() that flips
    // the box also reaches markChanged(). The box is its own context object, so the connection
    // ends with it.
    QObject::connect(c, &QCheckBox::toggled, c, [this] { markChanged(); });
    return c;
  }
  QLabel* label(QWidget* parent, const char* text, int x, int y, int w = 80) {
    auto* l = new QLabel(QString::fromUtf8(text), parent);
    l->setGeometry(x, y, w, 17);
    return l;
  }
  QLineEdit* edit(QWidget* parent, const char* name, QRect r) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromUtf8(name));
    e->setGeometry(r);
    // textChanged, unlike textEdited, also fires for setText(); that is how a chosen folder,
    // drive, file or contrast step marks the page as changed without a call of its own.
    QObject::connect(e, &QLineEdit::textChanged, e, [this] { markChanged(); });
    return e;
  }

  // Reads a property and converts it to a Boolean, whatever type the control answered with. `out`
  // is written only on success, so the caller's default survives a failure.
  HResult readBool(const std::string& name, bool& out) {
    Variant v, b;
    if (HResult h = read(name, v); comlite::failed(h)) return h;
    if (HResult h = comlite::convert(v, VarType::Bool, b); comlite::failed(h)) return h;
    out = b.boolean();
    return hresult::ok;
  }
  // The value passes through a 32-bit integer although `out` is 64 bits wide; a property that does
  // not convert to I4 is an error here. `out` keeps its value on failure.
  HResult readInt(const std::string& name, int64_t& out) {
    Variant v, i;
    if (HResult h = read(name, v); comlite::failed(h)) return h;
    if (HResult h = comlite::convert(v, VarType::I4, i); comlite::failed(h)) return h;
    out = i.integer();
    return hresult::ok;
  }
  // Works as readBool() does, with text as the target type.
  HResult readText(const std::string& name, std::string& out) {
    Variant v, s;
    if (HResult h = read(name, v); comlite::failed(h)) return h;
    if (HResult h = comlite::convert(v, VarType::String, s); comlite::failed(h)) return h;
    out = s.str();
    return hresult::ok;
  }
  // Check boxes from and to their properties, in the order given.
  HResult loadChecks(const std::vector<std::pair<QPointer<QCheckBox>, std::string>>& boxes) {
    // The property is read before the box is looked at, so a failing property ends the loop even
    // when its box is gone. Boxes earlier in the list have their new state by then.
    for (const auto& [box, name] : boxes) {
      bool on = false;
      if (HResult h = readBool(name, on); comlite::failed(h)) return h;
      if (box) box->setChecked(on);
    }
    return hresult::ok;
  }
  HResult storeChecks(const std::vector<std::pair<QPointer<QCheckBox>, std::string>>& boxes) {
    for (const auto& [box, name] : boxes) {
      // A box that no longer exists is written as false. A refused write stops the loop, leaving
      // later properties as they were.
      if (HResult h = write(name, box && box->isChecked()); comlite::failed(h)) return h;
    }
    return hresult::ok;
  }

 private:
  int width_, height_;
};

// ---- "Screen"

class TPropertyPage1 final : public Page {
 public:
  TPropertyPage1() : Page("Screen", 335, 239) {}

 protected:
  QWidget* build(QWidget* parent) override {
    // The option boxes sit inside the group while their property labels sit on the form, so the
    // labels add the group's top: a box at y 18 in a group at y 4 is at 22 on the form, which is y
    // + 4. The labels start at x 204, just past the group's right edge at 198.
    QWidget* f = makeForm(parent);
    QGroupBox* options = group(f, " Options ", {8, 4, 190, 122});
    struct Row {
      const char* name;
      const char* caption;
      const char* label;
      const char* property;
    };
    // The order of these rows counts: BackDraw has to stay third, because its box is disabled
    // below as boxes_[2].
    const Row optionRows[] = {{"Edgepan", "Edge Viewport Panning", "EdgePan", "EdgePan"},
                              {"AutoQuery", "Display Attribute Information", "AutoQuery", "AutoQuery"},
                              {"BackDraw", "Draw Map to Back Buffer", "BackDraw", "BackDraw"},
                              {"Grid", "Draw Coordinate Grid", "Grid", "Grid"},
                              {"SaveView", "Restore Last View", "SaveView", "SaveView"}};
    int y = 18;
    for (const Row& r : optionRows) {
      QCheckBox* c = check(options, r.name, r.caption, 8, y, 170);
      label(f, r.label, 204, y + 4, 60);
      boxes_.emplace_back(c, r.property);
      y += 20;
    }
    boxes_[2].first->setEnabled(false);  // shown only; its state is still written
    QGroupBox* shading = group(f, " Shading ", {262, 4, 66, 122});
    const Row shadeRows[] = {{"Shade_State", "&State", "", "Shade_State"},
                             {"Shade_cnty", "&County", "", "Shade_Cnty"},
                             {"Shade_mcd", "&MCD", "", "Shade_Mcd"},
                             {"Shade_Plc", "&Place", "", "Shade_Plc"}};
    y = 18;
    // These boxes join the same list after the options, so loadChecks() and storeChecks() handle
    // both groups in one pass.
    for (const Row& r : shadeRows) {
      boxes_.emplace_back(check(shading, r.name, r.caption, 6, y, 56), r.property);
      y += 20;
    }
    QGroupBox* mode = group(f, " Map Mode ", {8, 130, 230, 100});
    // The row number is the value written to Mapmode, matching TMapmode: 0 MdZoom, 1 MdUser, 2
    // MdStreet. A doubled ampersand shows as one, where a single one would mark a shortcut key.
    const char* radios[3][3] = {{"rb1", "Mouse Zoom and Pan", "MdZoom"},
                                {"rb2", "User Cursor && Events", "MdUser"},
                                {"rb3", "Street Design Mode", "MdStreet"}};
    auto* buttons = new QButtonGroup(f);
    y = 20;
    for (int i = 0; i < 3; ++i) {
      auto* rb = new QRadioButton(QString::fromUtf8(radios[i][1]), mode);
      rb->setObjectName(QString::fromUtf8(radios[i][0]));
      rb->setGeometry(8, y, 150, 17);
      label(mode, radios[i][2], 162, y, 60);
      buttons->addButton(rb, i);
      radios_[size_t(i)] = rb;
      // Moving the choice toggles two buttons, the one going off and the one going on, so
      // markChanged() runs twice for one click.
      QObject::connect(rb, &QRadioButton::toggled, rb, [this] { markChanged(); });
      y += 24;
    }
    auto* about = new QPushButton(QStringLiteral("About..."), f);
    about->setObjectName(QStringLiteral("Button1"));
    about->setGeometry(248, 200, 80, 25);
    QObject::connect(about, &QPushButton::clicked, about, [] { ShowAboutBox(); });
    return f;
  }

  HResult load() override {
    if (HResult h = loadChecks(boxes_); comlite::failed(h)) return h;
    // The start value -1 lies outside the range tested below, and a mode other than 0 to 2 leaves
    // the radio buttons as they are instead of indexing past the array.
    int64_t mode = -1;
    if (HResult h = readInt("Mapmode", mode); comlite::failed(h)) return h;
    if (mode >= 0 && mode <= 2 && radios_[size_t(mode)]) radios_[size_t(mode)]->setChecked(true);
    return hresult::ok;
  }

  HResult store() override {
    if (HResult h = storeChecks(boxes_); comlite::failed(h)) return h;
    // With no button checked, as after a mode load() did not know, Mapmode is not written and the
    // control keeps its mode.
    for (int i = 0; i < 3; ++i) {
      if (radios_[size_t(i)] && radios_[size_t(i)]->isChecked()) {
        if (HResult h = write("Mapmode", i); comlite::failed(h)) return h;
      }
    }
    // The configuration follows when the control keeps it automatically (a live control only:
    // without one there is no engine to save).
    if (CurrentMapObject()) {
      // This comes last so that the saved configuration includes the values just written. A failed
      // save fails the whole store(), although the properties have already been set.
      if (const platform::Status s = mapengine::AutoSaveConfig(); !s)
        return comlite::fail(hresult::fail, "The configuration could not be saved: " + s.message());
    }
    return hresult::ok;
  }

 private:
  // Check boxes with the names of their properties, options first and shading after them; the list
  // order is the order of reading and writing.
  std::vector<std::pair<QPointer<QCheckBox>, std::string>> boxes_;
  // Indexed by the Mapmode value.
  std::array<QPointer<QRadioButton>, 3> radios_;
};

// ---- "Paths"

class TPropertyPage2 final : public Page {
 public:
  TPropertyPage2() : Page("Paths", 283, 249) {}

 protected:
  QWidget* build(QWidget* parent) override {
    QWidget* f = makeForm(parent);
    form_ = f;
    QGroupBox* g = group(f, " Define Location of Data ", {6, 4, 271, 200});
    // Four rows in the order states, data 1 to 3. The same order is used by the property names in
    // load() and store() and by dataFoldersOn(), and the row index is all that links them.
    const char* captions[4][2] = {{"&States:", "\"TIGER\"  below 2 mile"},
                                  {"Data&1:", "Secondary, above 2 mile"},
                                  {"Data&2:", "\"GNIS\" Landmarks, below 1 mile"},
                                  {"Data&3:", "Search Info (zip,ac,place)"}};
    int y = 18;
    for (int i = 0; i < 4; ++i) {
      QLabel* l = label(g, captions[i][0], 8, y + 16, 48);
      label(g, captions[i][1], 60, y, 200);
      // The names "ed0" to "ed3" are looked up again by pickFolder(), so they must keep this form.
      const std::string name = "ed" + std::to_string(i);
      QLineEdit* e = edit(g, name.c_str(), {60, y + 14, 176, 21});
      // The shortcut key in the label's caption moves the focus to the edit box.
      l->setBuddy(e);
      edits_[size_t(i)] = e;
      auto* dots = new QPushButton(QStringLiteral("..."), g);
      dots->setObjectName(QString::fromStdString("Button" + std::to_string(i)));
      // The row number travels with the button, and pickFolder() turns it back into the name of
      // the edit box: tag 2 leads to "ed2".
      dots->setProperty("tag", i);
      dots->setGeometry(240, y + 14, 23, 21);
      QObject::connect(dots, &QPushButton::clicked, dots, [this, dots] { pickFolder(dots->property("tag").toInt()); });
      y += 44;
    }
    label(f, "Default Drive:", 8, 216, 80);
    drives_ = new QComboBox(f);
    drives_->setObjectName(QStringLiteral("ComboBox1"));
    drives_->setGeometry(92, 212, 185, 21);
    // activated reports a choice by the user only, not setCurrentIndex() from code. With
    // currentIndexChanged, filling the list in load() would replace the four paths just read with
    // the default folders of the first drive.
    QObject::connect(drives_, &QComboBox::activated, drives_, [this](int index) { driveChosen(index); });
    return f;
  }

  HResult load() override {
    static const char* names[4] = {"Path_states", "Path_data1", "Path_data2", "Path_data3"};
    for (int i = 0; i < 4; ++i) {
      std::string text;
      if (HResult h = readText(names[i], text); comlite::failed(h)) return h;
      if (edits_[size_t(i)]) edits_[size_t(i)]->setText(QString::fromStdString(text));
    }
    // The volumes mounted now, the root first (the system's own drive).
    if (drives_) {
      // Emptied first, so that a repeated load() does not list the volumes twice.
      drives_->clear();
      for (const std::string& v : MountedVolumes()) drives_->addItem(QString::fromStdString(v));
      // Index -1 means no selection, for an empty list. Showing the first volume does not touch
      // the paths, even when they lie on another one.
      drives_->setCurrentIndex(drives_->count() > 0 ? 0 : -1);
    }
    return hresult::ok;
  }

  HResult store() override {
    static const char* names[4] = {"Path_states", "Path_data1", "Path_data2", "Path_data3"};
    for (int i = 0; i < 4; ++i) {
      // The text is written as typed; whether the folder exists is not checked here. An edit box
      // that is gone gives an empty path.
      const std::string text = edits_[size_t(i)] ? edits_[size_t(i)]->text().toStdString() : std::string();
      if (HResult h = write(names[i], text); comlite::failed(h)) return h;
    }
    return hresult::ok;
  }

 private:
  // Fills in the default folders of the chosen volume, replacing whatever the four boxes held. The
  // control sees the new paths at the next store().
  void driveChosen(int index) {
    if (index < 0 || !drives_) return;
    const std::vector<std::string> folders = dataFoldersOn(drives_->itemText(index).toStdString());
    for (int i = 0; i < 4; ++i)
      if (edits_[size_t(i)]) edits_[size_t(i)]->setText(QString::fromStdString(folders[size_t(i)]));
  }
  void pickFolder(int tag) {
    // A form that is gone, or a tag without an edit box, ends the call before the folder dialog
    // opens.
    QLineEdit* e = form_ ? form_->findChild<QLineEdit*>(QString("ed%1").arg(tag)) : nullptr;
    if (!e) return;
    // The form's rectangle in screen coordinates: only the corner needs mapping, the size stays
    // the same.
    const QRect screen(form_->mapToGlobal(QPoint(0, 0)), form_->size());
    const std::string chosen = SelectDataPath(e->text().toStdString(), screen);
    // The answer goes in as it is. If it equals the present text, QLineEdit sends no textChanged
    // and the page is not marked.
    e->setText(QString::fromStdString(chosen));
  }

  QPointer<QWidget> form_;
  std::array<QPointer<QLineEdit>, 4> edits_;
  QPointer<QComboBox> drives_;
};

// ---- "Overlays"

class TPropertyPage3 final : public Page {
 public:
  TPropertyPage3() : Page("Overlays", 333, 180) {}

 protected:
  QWidget* build(QWidget* parent) override {
    QWidget* f = makeForm(parent);
    QGroupBox* secondary = group(f, " Secondary Data", {6, 4, 190, 168});
    struct Row {
      const char* name;
      const char* caption;
      const char* label;
      const char* property;
    };
    // The row order sets the layout and the order of writing. It differs from the index order of
    // TVxObject's load flags, which does no harm because the properties are addressed by name.
    const Row rows[] = {{"Load_air", "Display &Airports", "Air:", "Load_Air"},
                        {"Load_City", "&City && Place Names", "City:", "Load_City"},
                        {"Load_County", "C&ounty Areas", "County:", "Load_County"},
                        {"Load_Hydro", "Major &Water Features", "Hydro:", "Load_Hydro"},
                        {"Load_landmark", "GNIS &Landmarks", "Landmark:", "Load_Landmark"},
                        {"Load_Highway", "National &Hwy Network", "Highway:", "Load_Highway"},
                        {"Load_State", "&State && County Bdrs", "States:", "Load_State"}};
    int y = 18;
    for (const Row& r : rows) {
      // Here the labels are children of the group, like the boxes, so both use the same y without
      // the offset needed on the "Screen" page. Seven rows of 21 from y 18 put the last one at
      // 144, ending at 161 in a group 168 high.
      label(secondary, r.label, 6, y, 54);
      boxes_.emplace_back(check(secondary, r.name, r.caption, 58, y, 130), r.property);
      y += 21;
    }
    QGroupBox* main = group(f, " Main Visibility ", {202, 4, 125, 110});
    const Row mainRows[] = {{"Underlay", "Underlay", "&Satellite Images:", "Underlay"},
                            {"Mainlay", "&Mainlay", "&Vector Map Data:", "Mainlay"},
                            {"Overlay", "Overlay", "Vector User Data:", "Overlay"}};
    y = 16;
    // Each entry takes two lines, the label and 14 pixels below it the box. The steps of 31 give y
    // 16, 47 and 78, so the last box ends at 109 in a group 110 high; a fourth entry would need a
    // taller group.
    for (const Row& r : mainRows) {
      label(main, r.label, 6, y, 112);
      boxes_.emplace_back(check(main, r.name, r.caption, 14, y + 14, 100), r.property);
      y += 31;
    }
    return f;
  }
  HResult load() override { return loadChecks(boxes_); }
  HResult store() override { return storeChecks(boxes_); }

 private:
  std::vector<std::pair<QPointer<QCheckBox>, std::string>> boxes_;
};

// ---- "&Underlay"

class TPropertyPage4 final : public Page {
 public:
  TPropertyPage4() : Page("&Underlay", 314, 196) {}

 protected:
  QWidget* build(QWidget* parent) override {
    QWidget* f = makeForm(parent);
    QGroupBox* name = group(f, " Underlay Name ", {6, 4, 302, 52});
    file_ = edit(name, "UnderlayFile", {8, 20, 200, 21});
    auto* browse = new QPushButton(QStringLiteral("&Browse ..."), name);
    browse->setObjectName(QStringLiteral("Browse"));
    browse->setGeometry(214, 19, 80, 23);
    QObject::connect(browse, &QPushButton::clicked, browse, [this] { browseFile(); });

    QGroupBox* style = group(f, "UnderlayStyle", {6, 62, 150, 126});
    style->setObjectName(QStringLiteral("UnderlayStyle"));
    auto* buttons = new QButtonGroup(f);
    // The position is the value of UnderlayStyle, matching Tundmode from UndUser 0 to UndShadow 3,
    // so captions may be reworded but not reordered.
    const char* items[4] = {"&Default", "&Gray Scale", "&Topo", "&Shadow"};
    for (int i = 0; i < 4; ++i) {
      auto* rb = new QRadioButton(QString::fromUtf8(items[i]), style);
      rb->setObjectName(QString("UnderlayStyle%1").arg(i));
      rb->setGeometry(10, 20 + i * 24, 130, 17);
      buttons->addButton(rb, i);
      styles_[size_t(i)] = rb;
      QObject::connect(rb, &QRadioButton::toggled, rb, [this] { markChanged(); });
    }

    QGroupBox* contrast = group(f, " Shadow Contrast ", {162, 62, 146, 60});
    QLabel* l = label(contrast, "&Contrast:", 8, 26, 56);
    shadow_ = edit(contrast, "edSh", {66, 22, 44, 21});
    l->setBuddy(shadow_);
    auto* spin = new Tspdbtn(contrast);
    spin->setObjectName(QStringLiteral("UpDown1"));
    spin->setMode(Tspmode::Vert);
    spin->setGlyph(spinGlyphStrip(SpinGlyph::Vertical));
    spin->setGeometry(112, 22, 16, 21);
    // The spin button holds no number of its own; step() works from the text in the edit box, so
    // typed values and clicks stay together.
    spin->OnUpclick = [this](QWidget*) { step(true); };
    spin->OnDnclick = [this](QWidget*) { step(false); };
    return f;
  }

  HResult load() override {
    // The three properties are read before any widget is touched, so a failed read leaves the form
    // as it was. loadChecks(), in contrast, updates box by box.
    int64_t style = 0, shadow = 0;
    std::string file;
    if (HResult h = readInt("UnderlayStyle", style); comlite::failed(h)) return h;
    if (HResult h = readInt("UnderlayShadow", shadow); comlite::failed(h)) return h;
    if (HResult h = readText("UnderlayFile", file); comlite::failed(h)) return h;
    // A style outside 0 to 3 leaves the choice unchanged, though the contrast and the file name
    // are still shown.
    if (style >= 0 && style < 4 && styles_[size_t(style)]) styles_[size_t(style)]->setChecked(true);
    if (shadow_) shadow_->setText(QString::number(shadow));
    if (file_) file_->setText(QString::fromStdString(file));
    return hresult::ok;
  }

  HResult store() override {
    // The contrast is checked first: a text that is no whole number is not written, and neither
    // is the rest of the page, so the control never holds half of a change.
    const std::string text = shadow_ ? shadow_->text().trimmed().toStdString() : std::string("0");
    // Surrounding blanks were trimmed above, so " 40 " counts as 40. The range 0 to 100 belongs to
    // the spin button alone; a typed 250 is passed on.
    const std::optional<int64_t> contrast = platform::parseInt(text);
    if (!contrast)
      return comlite::fail(hresult::typeMismatch,
                           "The shadow contrast \"" + text + "\" is not a whole number; the page was not applied.");
    if (HResult h = write("UnderlayFile", file_ ? file_->text().toStdString() : std::string()); comlite::failed(h))
      return h;
    // With no button checked, style 0 is written, unlike Mapmode on the "Screen" page, which is
    // left out in that case.
    int index = 0;
    for (int i = 0; i < 4; ++i)
      if (styles_[size_t(i)] && styles_[size_t(i)]->isChecked()) index = i;
    // The contrast goes last. It is clamped to 32 bits before the cast, so a huge number such as
    // 5000000000 becomes 2147483647 instead of wrapping round to a small one that might be
    // accepted.
    if (HResult h = write("UnderlayStyle", index); comlite::failed(h)) return h;
    // The control turns the number into its 16-bit property and refuses what does not fit.
    return write("UnderlayShadow", Variant::i4(static_cast<int32_t>(std::clamp<int64_t>(*contrast, INT32_MIN, INT32_MAX))));
  }

 private:
  void browseFile() {
    platform::FileDialogRequest request;
    request.title = QStringLiteral("Open");
    request.filter = QStringLiteral("256 Color Bitmaps|*.bmp");
    if (file_) request.proposedName = file_->text();
    // No answer from the dialog leaves the name alone. file_ is tested again afterwards, because
    // the form may be destroyed while the dialog is open.
    if (auto chosen = platform::PromptService::instance().openFile(request, file_ ? file_->window() : nullptr))
      if (file_) file_->setText(*chosen);
  }
  void step(bool up) {
    if (!shadow_) return;
    // The new text marks the page through textChanged. At a limit, such as "100" stepped up, the
    // text stays the same and no change is reported.
    shadow_->setText(QString::number(steppedContrast(shadow_->text().trimmed().toStdString(), up)));
  }

  QPointer<QLineEdit> file_, shadow_;
  std::array<QPointer<QRadioButton>, 4> styles_;
};

}  // namespace

// The pages are local to this unit, so other units get them through this function. Indexes 0 to 3
// are "Screen", "Paths", "Overlays" and "&Underlay"; any other index gives an empty Creator, which
// the caller has to test before use.
comlite::ClassEntry::Creator propertyPageCreator(int index) {
  switch (index) {
    case 0: return comlite::creatorOf<TPropertyPage1>();
    case 1: return comlite::creatorOf<TPropertyPage2>();
    case 2: return comlite::creatorOf<TPropertyPage3>();
    case 3: return comlite::creatorOf<TPropertyPage4>();
    default: return {};
  }
}

}  // namespace mapcontrol
