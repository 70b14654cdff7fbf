// The control's property pages as a host shows them: made by their class ids from the registered
// library, shown in comlite's property frame over the control or given a recording dispatch
// object, and answered through the prompt service.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "../mapcontrol/widgettest.h"
#include "mapcontrol/control/com/vexelids.h"
#include "platform/comlite/errorinfo.h"
#include "platform/comlite/host.h"
#include "platform/comlite/propertyframe.h"
#include "vexelhost.h"

namespace {

using comlite::ComPtr;
using comlite::DispId;
using comlite::HResult;
using comlite::Variant;
using namespace vexeltest;
namespace hresult = comlite::hresult;

// A dispatch object that answers every property by name from a table and records each write in
// order ("Name=value"); a name in `refuse` is refused with a message.
class Recorder final : public comlite::ComObject<comlite::Dispatch> {
 public:
  // Keys may be spelled in any case, since invoke lowers them before comparing. A property with no
  // entry here still reads as a success, with the caller's result left untouched.
  std::map<std::string, Variant> values;
  std::vector<std::string> writes;
  std::string refuse;

  HResult getTypeInfo(const comlite::InterfaceDesc**) noexcept override { return hresult::notImplemented; }
  // Resolves just the first name of the list, which must not be empty. An unknown name is added on
  // the spot, so no lookup fails, and the id is its place in names_ plus one: the first name asked
  // for gets 1, the next new one 2, and a repeat in other letter case gets the id it had.
  HResult getIdsOfNames(const std::vector<std::string>& names, std::vector<DispId>& ids) noexcept override {
    ids.clear();
    const std::string key = lower(names.at(0));
    auto it = std::find(names_.begin(), names_.end(), key);
    if (it == names_.end()) it = names_.insert(names_.end(), key);
    ids.push_back(DispId(it - names_.begin() + 1));
    return hresult::ok;
  }
  // The id must be one that getIdsOfNames gave out, because it is turned back into a name by its
  // place in names_. The kind is tested as a bit mask; whatever is not a property put is answered
  // as a read.
  HResult invoke(DispId id, uint16_t kind, std::vector<Variant>& args, Variant* result, uint32_t*) noexcept override {
    const std::string& name = names_.at(size_t(id - 1));
    if (kind & comlite::kInvokePropPut) {
      if (name == lower(refuse)) return comlite::fail(hresult::invalidArgument, "The value of " + refuse + " is refused");
      Variant text;
      // Values of every type are recorded as text, so that the tests can compare a flag as
      // "Grid=True" and a number as "Mapmode=1".
      comlite::convert(args.at(0), comlite::VarType::String, text);
      writes.push_back(original(name) + "=" + text.str());
      return hresult::ok;
    }
    // A plain search instead of a map lookup, because the keys keep their spelling while the name
    // at hand is in lower case.
    for (const auto& [k, v] : values)
      if (lower(k) == name && result) *result = v;
    return hresult::ok;
  }
  // Cuts each record at its first equals sign, so a value that holds one itself does no harm:
  // "Path_data1=/a=b" gives "Path_data1".
  std::vector<std::string> writtenNames() const {
    std::vector<std::string> out;
    for (const std::string& w : writes) out.push_back(w.substr(0, w.find('=')));
    return out;
  }

 private:
  static std::string lower(std::string s) {
    // The character goes through unsigned char because tolower is undefined for negative values,
    // which a plain char can hold.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
  }
  // Names reach invoke in lower case only; one that was never passed to remember is recorded that
  // way.
  std::string original(const std::string& name) const { return spelled_.count(name) ? spelled_.at(name) : name; }

 public:
  // The spelling the page used for each name, kept for the record.
  void remember(const std::string& name) { spelled_[lower(name)] = name; }

 private:
  // The place in this list is the id minus one. Entries are only ever appended, so an id once
  // handed out keeps its meaning for the life of the object.
  std::vector<std::string> names_;
  // Maps the lower-case name to the spelling that the record should show.
  std::map<std::string, std::string> spelled_;
};

// One page made by its class id, its widget on a host widget, given the recorder.
struct LoosePage {
  ComPtr<comlite::PropertyPage> page;
  // Declared after the page, so it is destroyed before the page pointer lets go of its reference.
  std::unique_ptr<QWidget> host = std::make_unique<QWidget>();
  // Not owned here. It stays null when the page could not be made, and child then reports a
  // failure for each widget asked for.
  QWidget* form = nullptr;

  // A constructor cannot use the ASSERT macros, which return from the function. A failed creation
  // is therefore only noted here, and each test checks the page member itself before going on.
  LoosePage(const char* classId, Recorder& object) {
    HResult code = 0;
    page = comlite::createInstance<comlite::PropertyPage>(classId, &code);
    EXPECT_TRUE(page) << errorText();
    if (!page) return;
    form = page->createWidget(host.get());
    EXPECT_NE(form, nullptr);
    EXPECT_EQ(page->setObject(&object), hresult::ok) << errorText();
  }
  // Takes the object away from the page before the widgets go. The tests declare the recorder
  // ahead of the page, so it is still alive at this point.
  ~LoosePage() {
    if (page) page->setObject(nullptr);
  }
  template <typename T>
  T* child(const char* name) const {
    // Looks through all levels below the form. A missing name or a wrong widget type gives null
    // and a recorded failure, but does not stop the caller, who usually dereferences the result at
    // once.
    T* w = form ? form->findChild<T*>(QString::fromUtf8(name)) : nullptr;
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
};

class PropertyPageTest : public VexelTest {};

// The full lists are compared in order, so a property that is added, dropped or moved in a page's
// apply makes the test fail. A new property on a page needs its name here at the matching place.
const std::vector<std::string> kScreenWrites = {"EdgePan",     "AutoQuery",  "BackDraw",  "Grid",      "SaveView",
                                                "Shade_State", "Shade_Cnty", "Shade_Mcd", "Shade_Plc", "Mapmode"};
const std::vector<std::string> kPathWrites = {"Path_states", "Path_data1", "Path_data2", "Path_data3"};
const std::vector<std::string> kOverlayWrites = {"Load_Air",   "Load_City", "Load_County", "Load_Hydro",
                                                 "Load_Landmark", "Load_Highway", "Load_State", "Underlay",
                                                 "Mainlay",    "Overlay"};
const std::vector<std::string> kUnderlayWrites = {"UnderlayFile", "UnderlayStyle", "UnderlayShadow"};

// Each round gives a fresh recorder to one page, makes a change, applies it and checks three
// things: the order of the names, some of the values, and the dirty flag before and after.
TEST_F(PropertyPageTest, ApplyWritesEachPagesPropertiesInOrder) {
  struct Case {
    const char* id;
    const char* title;
    std::function<void(LoosePage&)> change;
    std::vector<std::string> names;
    std::vector<std::string> expectedSome;  // writes that must be among them
  };
  // Apply writes all of a page's properties, not just the edited ones, so each case also expects a
  // value that came from the object and was left alone, such as BackDraw or Path_states. The radio
  // buttons of the map mode count from one and the property from zero: rb2 is written as
  // Mapmode=1.
  const Case cases[] = {
      {vexel::kPageScreenId, "Screen",
       [](LoosePage& p) {
         p.child<QRadioButton>("rb2")->setChecked(true);
         p.child<QCheckBox>("Grid")->setChecked(true);
       },
       kScreenWrites, {"Mapmode=1", "Grid=True", "BackDraw=True"}},
      {vexel::kPagePathsId, "Paths", [](LoosePage& p) { p.child<QLineEdit>("ed2")->setText("/srv/maps/gnis"); },
       kPathWrites, {"Path_data2=/srv/maps/gnis", "Path_states=/data/states"}},
      {vexel::kPageOverlaysId, "Overlays", [](LoosePage& p) { p.child<QCheckBox>("Load_Hydro")->setChecked(false); },
       kOverlayWrites, {"Load_Hydro=False", "Load_Air=True", "Overlay=True"}},
      {vexel::kPageUnderlayId, "&Underlay",
       [](LoosePage& p) {
         p.child<QRadioButton>("UnderlayStyle2")->setChecked(true);
         p.child<QLineEdit>("edSh")->setText("35");
       },
       kUnderlayWrites, {"UnderlayStyle=2", "UnderlayShadow=35", "UnderlayFile=/data/under.bmp"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.title);
    auto object = comlite::makeObject<Recorder>();
    // Must come before apply, since the spelling is looked up at the moment a write is recorded.
    for (const std::string& n : k.names) object->remember(n);
    // One table serves all four pages. Properties left out of it are read with success but without
    // a value.
    object->values = {{"BackDraw", Variant(true)},          {"Mapmode", Variant(0)},
                      {"Path_states", Variant("/data/states")}, {"Load_Air", Variant(true)},
                      {"Load_Hydro", Variant(true)},       {"Overlay", Variant(true)},
                      {"UnderlayFile", Variant("/data/under.bmp")}, {"UnderlayShadow", Variant(10)}};
    LoosePage page(k.id, *object);
    ASSERT_TRUE(page.page);
    EXPECT_EQ(page.page->title(), k.title);
    // Filling the widgets from the object must not count as an edit.
    EXPECT_FALSE(page.page->isDirty());
    k.change(page);
    EXPECT_TRUE(page.page->isDirty());
    ASSERT_EQ(page.page->apply(), hresult::ok) << errorText();
    EXPECT_EQ(object->writtenNames(), k.names);
    for (const std::string& w : k.expectedSome)
      EXPECT_NE(std::find(object->writes.begin(), object->writes.end(), w), object->writes.end()) << w;
    EXPECT_FALSE(page.page->isDirty());
  }
}

// The four texts are no number at all, a number with a tail, an empty field and a fraction.
// UnderlayFile and UnderlayStyle come before the contrast in the write order, so an empty record
// shows that the text is checked before the first write, not halfway through.
TEST_F(PropertyPageTest, AContrastThatIsNoNumberIsNotWrittenAndThePageSaysSo) {
  for (const char* text : {"abc", "12a", "", "4.5"}) {
    SCOPED_TRACE(text);
    auto object = comlite::makeObject<Recorder>();
    LoosePage page(vexel::kPageUnderlayId, *object);
    ASSERT_TRUE(page.page);
    page.child<QLineEdit>("edSh")->setText(QString::fromUtf8(text));
    // Drops any earlier message, so that the text checked below can only come from this apply.
    comlite::clearErrorInfo();
    EXPECT_EQ(page.page->apply(), hresult::typeMismatch);
    EXPECT_NE(errorText().find("is not a whole number"), std::string::npos) << errorText();
    // The streamed text is evaluated only when the check fails, and then the list has a first
    // entry.
    EXPECT_TRUE(object->writes.empty()) << object->writes.front();
  }
}

TEST_F(PropertyPageTest, TheSpinButtonStepsTheContrastByFiveWithin0And100) {
  auto object = comlite::makeObject<Recorder>();
  LoosePage page(vexel::kPageUnderlayId, *object);
  ASSERT_TRUE(page.page);
  QLineEdit* edit = page.child<QLineEdit>("edSh");
  QWidget* spin = page.child<QWidget>("UpDown1");
  page.host->show();
  struct Case {
    const char* start;
    bool up;
    const char* after;
  };
  // Steps that would pass a limit stop on it: 98 + 5 gives 100 and 3 - 5 gives 0. At a limit the
  // value stays put. A text that is no number counts as 0, so one step up from "abc" gives 5.
  for (const Case k : {Case{"98", true, "100"}, Case{"100", true, "100"}, Case{"3", false, "0"}, Case{"0", false, "0"},
                       Case{"50", true, "55"}, Case{"50", false, "45"}, Case{"abc", true, "5"}}) {
    SCOPED_TRACE(std::string(k.start) + (k.up ? " up" : " down"));
    edit->setText(QString::fromUtf8(k.start));
    // The upper half steps up, the lower half down.
    const QPoint at(spin->width() / 2, k.up ? 3 : spin->height() - 3);
    widgettest::press(spin, at);
    widgettest::release(spin, at);
    EXPECT_EQ(edit->text().toStdString(), k.after);
  }
}

// The list must only act on a choice by the user: filling it leaves the stored folder in place,
// and choosing an entry overwrites all four edits at once.
TEST_F(PropertyPageTest, TheDriveListOffersTheMountedVolumesAndSetsTheFourFolders) {
  auto object = comlite::makeObject<Recorder>();
  object->values = {{"Path_states", Variant("/old/states")}};
  LoosePage page(vexel::kPagePathsId, *object);
  ASSERT_TRUE(page.page);
  QComboBox* drives = page.child<QComboBox>("ComboBox1");
  ASSERT_GT(drives->count(), 0);
  EXPECT_EQ(drives->itemText(0).toStdString(), "/");
  EXPECT_EQ(drives->currentIndex(), 0);
  EXPECT_EQ(page.child<QLineEdit>("ed0")->text().toStdString(), "/old/states") << "filling the list chooses nothing";
  EXPECT_FALSE(page.page->isDirty());
  // Qt sends this signal for a choice made by the user, also when the entry is already the current
  // one, while setting the index from code does not send it. That is why the test emits it by hand
  // for entry 0.
  emit drives->activated(0);
  const char* expected[4] = {"/vexel40/states", "/vexel40/data1", "/vexel40/data2", "/vexel40/data3"};
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(page.child<QLineEdit>(("ed" + std::to_string(i)).c_str())->text().toStdString(), expected[i]);
  EXPECT_TRUE(page.page->isDirty());
  // Another volume gives its own folders, without a doubled separator.
  if (drives->count() > 1) {
    // How many volumes are mounted depends on the machine, so this part runs only where there is a
    // second one.
    emit drives->activated(1);
    const std::string mount = drives->itemText(1).toStdString();
    // A mount of "/home" gives "/home/vexel40/data3"; one that already ends in a slash gets no
    // second one.
    EXPECT_EQ(page.child<QLineEdit>("ed3")->text().toStdString(),
              (mount.back() == '/' ? mount : mount + "/") + "vexel40/data3");
  }
}

TEST_F(PropertyPageTest, DotsButtonsPickAFolderForTheirEditAndBrowsePicksABitmap) {
  auto object = comlite::makeObject<Recorder>();
  const std::string dir = scratchDir("pick");
  // Only "maps" is made, so from "maps/missing/deeper" the picker has to climb two levels to find
  // a folder that exists.
  std::filesystem::create_directories(dir + "maps");
  LoosePage paths(vexel::kPagePathsId, *object);
  ASSERT_TRUE(paths.page);
  QLineEdit* ed1 = paths.child<QLineEdit>("ed1");
  ed1->setText(QString::fromStdString(dir + "maps/missing/deeper"));
  // The picker opens on the nearest folder that exists; "Set Path" takes it.
  answerDialog(platform::kIdOk);
  paths.child<QPushButton>("Button1")->click();
  EXPECT_EQ(ed1->text().toStdString(), dir + "maps");
  EXPECT_EQ(paths.child<QLineEdit>("ed0")->text().toStdString(), "") << "another edit changed";
  // Cancel leaves the text.
  answerDialog(platform::kIdCancel);
  paths.child<QPushButton>("Button1")->click();
  EXPECT_EQ(ed1->text().toStdString(), dir + "maps");

  LoosePage underlay(vexel::kPageUnderlayId, *object);
  ASSERT_TRUE(underlay.page);
  platform::PromptService::instance().clearHistory();
  // The test never creates the bitmap: the chosen path goes into the edit as it is given.
  platform::PromptService::instance().queue(platform::PromptAnswer::file(QString::fromStdString(dir + "sat.bmp")));
  underlay.child<QPushButton>("Browse")->click();
  EXPECT_EQ(underlay.child<QLineEdit>("UnderlayFile")->text().toStdString(), dir + "sat.bmp");
  // A cancelled choice must keep the file picked before, not empty the edit.
  platform::PromptService::instance().queue(platform::PromptAnswer::fileCancelled());
  underlay.child<QPushButton>("Browse")->click();
  EXPECT_EQ(underlay.child<QLineEdit>("UnderlayFile")->text().toStdString(), dir + "sat.bmp");

  // The Screen page's "About..." shows the about box.
  LoosePage screen(vexel::kPageScreenId, *object);
  ASSERT_TRUE(screen.page);
  answerDialog(platform::kIdOk);
  // Widget names are unique only within a page: this Button1 is not the folder button of the Paths
  // page.
  screen.child<QPushButton>("Button1")->click();
  const auto history = platform::PromptService::instance().history();
  ASSERT_FALSE(history.empty());
  EXPECT_EQ(history.back().text.toStdString(), "About");
}

// A file that cannot be opened gives an empty string, so a caller's check for empty text covers a
// missing file too.
std::string fileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The whole round trip on a real control: properties are put, the frame must show them, the
// callback edits some, and OK must bring the edits back to the control and into the configuration
// file.
TEST_F(PropertyPageTest, TheFrameOnTheControlLoadsAppliesAndRewritesTheConfiguration) {
  auto c = makeControl();
  ASSERT_TRUE(comlite::succeeded(c->created()));
  using namespace vexel::dispid;
  c->put(Grid, true);
  c->put(EdgePan, true);
  c->put(Mapmode, 2);
  c->put(Path_data3, std::string("/srv/index"));
  c->put(Load_Hydro, false);
  c->put(UnderlayStyle, 3);
  c->put(UnderlayShadow, 40);
  c->put(Shade_Cnty, false);
  c->put(AutoConfig, true);

  // The environment variable has to be set by now, because a string cannot be built from the null
  // that getenv returns otherwise.
  const std::string config = std::string(::getenv("GEODREL40_CONFIG_DIR")) + "/Geodrel40.cfg";
  // Removed after the puts above, so a file found at the end was written while the frame was
  // applied.
  std::filesystem::remove(config);
  // Registered before the frame runs: the callback works on the open frame, and the OK answer ends
  // it afterwards. An ASSERT inside leaves only the callback, not the test.
  answerDialog(platform::kIdOk, [&](platform::Window& w) {
    // The cast to a reference throws if some other window came up first.
    auto& frame = dynamic_cast<comlite::PropertyFrame&>(w);
    EXPECT_TRUE(frame.pageErrors().empty()) << frame.pageErrors().front();
    ASSERT_EQ(frame.pageCount(), 4);
    const char* titles[4] = {"Screen", "Paths", "Overlays", "&Underlay"};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(frame.tabText(i).toStdString(), titles[i]);
    QWidget* screen = frame.pageWidget(0);
    EXPECT_TRUE(screen->findChild<QCheckBox*>("Grid")->isChecked());
    EXPECT_TRUE(screen->findChild<QCheckBox*>("Edgepan")->isChecked());
    // Mapmode was put as 2, counted from zero, which is the third button.
    EXPECT_TRUE(screen->findChild<QRadioButton*>("rb3")->isChecked());
    EXPECT_FALSE(screen->findChild<QCheckBox*>("BackDraw")->isEnabled());
    EXPECT_EQ(frame.pageWidget(1)->findChild<QLineEdit*>("ed3")->text().toStdString(), "/srv/index");
    EXPECT_FALSE(frame.pageWidget(2)->findChild<QCheckBox*>("Load_Hydro")->isChecked());
    EXPECT_TRUE(frame.pageWidget(3)->findChild<QRadioButton*>("UnderlayStyle3")->isChecked());
    EXPECT_EQ(frame.pageWidget(3)->findChild<QLineEdit*>("edSh")->text().toStdString(), "40");
    // The user's changes.
    screen->findChild<QCheckBox*>("Shade_cnty")->setChecked(true);
    screen->findChild<QRadioButton*>("rb2")->setChecked(true);
    frame.pageWidget(2)->findChild<QCheckBox*>("Load_Hydro")->setChecked(true);
  });
  EXPECT_EQ(comlite::PropertyFrame::run(c->dispatch(), "Geodrel40 Properties"), platform::kIdOk);
  // The second radio button was checked, which is 1 when counted from zero. Grid was not touched
  // in the frame and must survive the apply.
  EXPECT_EQ(c->get(Mapmode).integer(), 1);
  EXPECT_TRUE(c->get(Shade_Cnty).boolean());
  EXPECT_TRUE(c->get(Load_Hydro).boolean());
  EXPECT_TRUE(c->get(Grid).boolean());
  // Applying the Screen page wrote the configuration file with the new shading.
  const std::string text = fileText(config);
  ASSERT_FALSE(text.empty()) << config;
  EXPECT_NE(text.find("CNTYON=TRUE"), std::string::npos) << text.substr(0, 400);
}

// OK is pressed twice in each round. The first press, inside the callback, meets the bad value and
// must leave the frame open; the second is the answer's own button, after the value has been put
// right.
TEST_F(PropertyPageTest, ARefusedValueKeepsTheFrameOpenWithItsMessage) {
  auto c = makeControl();
  ASSERT_TRUE(comlite::succeeded(c->created()));
  using namespace vexel::dispid;
  c->put(UnderlayShadow, 20);
  struct Case {
    const char* text;
    const char* message;
  };
  // The first text is no number. The second is a whole number and must be refused all the same.
  for (const Case k : {Case{"abc", "is not a whole number"}, Case{"70000", ""}}) {
    SCOPED_TRACE(k.text);
    answerDialog(platform::kIdOk, [&](platform::Window& w) {
      auto& frame = dynamic_cast<comlite::PropertyFrame&>(w);
      QLineEdit* edit = frame.pageWidget(3)->findChild<QLineEdit*>("edSh");
      edit->setText(QString::fromUtf8(k.text));
      // Queued before the press, because the message comes up while pressButton is still running.
      platform::PromptService::instance().queue(platform::PromptAnswer::messageButton(platform::kIdOk, k.message));
      frame.pressButton(platform::kIdOk);
      EXPECT_FALSE(frame.ended()) << "the frame closed over a refused value";
      // Pages count from zero, so this is the Underlay page, the one that holds the refused value.
      EXPECT_EQ(frame.activeIndex(), 3);
      // Put right, OK (the answer's button) closes it.
      edit->setText("45");
    });
    EXPECT_EQ(comlite::PropertyFrame::run(c->dispatch(), "Geodrel40 Properties"), platform::kIdOk);
    EXPECT_EQ(c->get(UnderlayShadow).integer(), 45);
    // Back to 20, so that the 45 checked in the next round has to come from that round's frame.
    c->put(UnderlayShadow, 20);
  }
}

}  // namespace
