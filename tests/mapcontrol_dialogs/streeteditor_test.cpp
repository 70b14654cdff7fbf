// The street editor over the engine's user streets: its three modes, the road types, the results
// it gives its caller, and the file menu's new, open, save and import with the street files.
#include "mapcontrol/control/dialogs/tstrform.h"

#include <QTest>

#include <filesystem>

#include "dialogtest.h"
#include "mapcontrol/engine/userdata/streetfiles.h"
#include "mapcontrol/engine/userdata/userstreets.h"
#include "mapcontrol/engine/viewport.h"

using namespace mapcontrol;
using namespace dialogtest;
using platform::PromptAnswer;

namespace {

// Runs the street editor against the engine's real list of user streets and real street files.
// Streets are put in through the engine's edit buffer, answers for the editor and the prompts it
// opens are queued in the order they will be needed, and ShowStreetEditor then runs the form and
// returns how it ended. The edit buffer, the street list, the snapping options and the current
// file name are shared state that outlives a form, which is how one session's result reaches the
// next. The fixture clears the file name around each test, since it decides whether Save asks for
// a place.
class StreetEditorTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    StreetFileName().clear();
  }
  void TearDown() override {
    StreetFileName().clear();
    DialogTest::TearDown();
  }
  // A street as the mouse draws one: points in the edit buffer, then added.
  static int drawStreet(const std::string& name, int32_t type, std::vector<mapengine::MapPoint> points) {
    // The edit buffer is the one the editor also renames and retypes, so each call replaces
    // whatever name, type and points were in it. The result is above 0 when the street was added.
    mapengine::StreetEditBuffer& b = mapengine::userStreetState().edit;
    b.count = 0;
    for (const auto& p : points) b.points[size_t(b.count++)] = p;
    b.name = mapengine::ShortStr(name);
    mapengine::SetStreetType(type);
    return mapengine::AddUserStreet();
  }
  std::string path(const std::string& name) const { return temp.path().toStdString() + "/" + name; }
  void queueMessage(int button, const QString& expect) {
    prompts->service().queue(PromptAnswer::messageButton(button, expect));
  }
  // A plain copy of what a street file has to preserve. The defaulted comparison lets a test
  // compare the whole list, order and points included, in one check.
  struct Street {
    std::string name;
    int type;
    std::vector<mapengine::MapPoint> points;
    bool operator==(const Street&) const = default;
  };
  // Copies by value, so a list taken before New, Open or Save doesn't change when the engine's
  // streets do.
  static std::vector<Street> streets() {
    std::vector<Street> out;
    for (const auto& s : mapengine::userStreetState().streets) out.push_back({s.name.str(), s.roadType, s.points});
    return out;
  }
};

TEST_F(StreetEditorTest, EachModeShowsItsButtonsAndRoadTypes) {
  // Only SeSelected allows Delete, as there is an existing street to delete. In SeFileWork there
  // is no current street: name, Apply and Delete are off, and the road types give way to the
  // IdNoStreet item.
  struct Case {
    int mode;
    const char* caption;
    const char* hint;
    bool street, del;
  } cases[] = {
      {SeAdded, "&Add", "Add current street to User Layer", true, false},
      {SeSelected, "&Modify", "Modify name and attributes of Street(s)", true, true},
      {SeFileWork, "&Add", "Add Current Street To Database", false, false},
  };
  drawStreet("ELM ST", 59, {{100, 100}, {200, 100}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    answer<TStrForm>(TStrForm::IdCancel, [&](TStrForm& f) {
      EXPECT_EQ(f.windowTitle(), "Street Editor (#1)");
      EXPECT_EQ(f.item(TStrForm::IdApply).text(), c.caption);
      EXPECT_EQ(f.hint(TStrForm::IdApply), c.hint);
      EXPECT_EQ(f.item(TStrForm::IdApply).isEnabled(), c.street);
      EXPECT_EQ(f.item(TStrForm::IdName).isEnabled(), c.street);
      EXPECT_EQ(f.item(TStrForm::IdDelete).isEnabled(), c.del);
      EXPECT_EQ(f.item(TStrForm::IdTypeGroup).isShown(), c.street);
      EXPECT_EQ(f.item(TStrForm::IdNoStreet).isShown(), !c.street);
      EXPECT_EQ(f.hint(TStrForm::IdRb2), "Major US and State Highways");
      EXPECT_EQ(f.hint(TStrForm::IdOpen), "Open A New Streets File");
      // The two menu checks mirror engine options, with snapping on and right-angle drawing off at
      // the start. A test that flips them has to set them back, or this check depends on the order
      // of the tests.
      EXPECT_TRUE(f.menuChecked(TStrForm::IdAttach));
      EXPECT_FALSE(f.menuChecked(TStrForm::IdOrtho));
    });
    EXPECT_EQ(ShowStreetEditor(host, c.mode), c.street ? TStrForm::Cancelled : TStrForm::Cancelled);
  }
}

// The hint of the control under the pointer shows in the status panel, and goes when the pointer
// leaves it; the first button's hint is the one of the editor's mode.
TEST_F(StreetEditorTest, TheHintOfTheControlUnderThePointerShowsInTheStatusPanel) {
  drawStreet("ELM ST", 59, {{100, 100}, {200, 100}});
  answer<TStrForm>(TStrForm::IdCancel, [](TStrForm& f) {
    const std::pair<int, const char*> cases[] = {
        {TStrForm::IdName, "Name of Street"},
        {TStrForm::IdApply, "Modify name and attributes of Street(s)"},
        {TStrForm::IdDelete, "Delete Selected Street(s)"},
        {TStrForm::IdCancel, "Exit Dialog"},
        {TStrForm::IdRb1, "Limited Access Highways"},
        {TStrForm::IdRb4, "Neighborhood Roads"},
        {TStrForm::IdRb5, "Access Ramps"},
    };
    // The pointer comes into the form over the status panel, then visits each control.
    QTest::mouseMove(&f, QPoint(2, TStrForm::kHeight - 8));
    // Lets the form handle this first move before the pointer goes on to the controls.
    widgettest::pumpFor(20);
    for (const auto& [id, text] : cases) {
      const QString hint = QString::fromLatin1(text);
      QWidget* w = f.item(id).widget();
      QTest::mouseMove(w, w->rect().center());
      // The hint arrives through the event loop after the move, so the test waits for the text
      // instead of reading it at once. The form runs in SeSelected, which is why IdApply gives the
      // Modify hint.
      EXPECT_TRUE(widgettest::pumpUntil([&] { return f.item(TStrForm::IdStatus).text() == hint; }, 2000))
          << text << ": the panel says \"" << f.item(TStrForm::IdStatus).text().toStdString() << "\"";
    }
    // This point is on the form itself, so the pointer has left the last control and the panel
    // must become empty.
    QTest::mouseMove(&f, QPoint(2, TStrForm::kHeight - 30));
    EXPECT_TRUE(widgettest::pumpUntil([&] { return f.item(TStrForm::IdStatus).text().isEmpty(); }, 2000));
  });
  ShowStreetEditor(host, SeSelected);
}

TEST_F(StreetEditorTest, RoadTypesNamesAndTheResultsTheCallerGets) {
  // Opening the editor can change the type even if it is then cancelled: 15 selects the first
  // button and becomes that button's own type, 50. A type that matches no button, such as 41, is
  // kept and leaves them all unchecked.
  struct TypeCase {
    int32_t type;
    int checked;
    int32_t after;
  } types[] = {{15, TStrForm::IdRb1, 50}, {50, TStrForm::IdRb1, 50}, {68, TStrForm::IdRb3, 68},
               {93, TStrForm::IdRb5, 93}, {41, 0, 41}};
  for (const TypeCase& t : types) {
    mapengine::SetStreetType(t.type);
    answer<TStrForm>(TStrForm::IdCancel, [&](TStrForm& f) {
      // This relies on the five button ids being consecutive. For type 41 the expected id is 0,
      // which none of them has, so each button must be off.
      for (int id = TStrForm::IdRb1; id <= TStrForm::IdRb5; ++id)
        EXPECT_EQ(f.item(id).check(), id == t.checked) << t.type;
    });
    ShowStreetEditor(host, SeAdded);
    EXPECT_EQ(mapengine::GetStreetType(), t.after) << t.type;
  }
  // Typing renames the edit buffer; a road type click sets the type; Enter applies.
  mapengine::userStreetState().edit.name = "OLD";
  answer<TStrForm>(TStrForm::IdCancel, [](TStrForm& f) {
    EXPECT_EQ(f.item(TStrForm::IdName).text(), "OLD");
    // Names are cut at 40 characters. The kept part ends with the space after "forty", which is
    // the fortieth character.
    f.item(TStrForm::IdName).setText("Harbour Road, a name of more than forty characters");
    f.item(TStrForm::IdRb4).setCheck(1);
    f.command(TStrForm::IdRb4);
    // Return ends the form as Apply before the queued Cancel can count, as the Applied result
    // below shows.
    widgettest::key(f.item(TStrForm::IdName).widget(), Qt::Key_Return);
  });
  EXPECT_EQ(ShowStreetEditor(host, SeSelected), TStrForm::Applied);
  EXPECT_EQ(mapengine::userStreetState().edit.name.str(), "Harbour Road, a name of more than forty ");
  EXPECT_EQ(mapengine::GetStreetType(), 77);
  answer<TStrForm>(TStrForm::IdDelete, [](TStrForm&) {});
  EXPECT_EQ(ShowStreetEditor(host, SeSelected), TStrForm::Deleted);
  // Escape, the close box and "&Exit" close without deleting: not the Delete result.
  answer<TStrForm>(TStrForm::IdCancel, [](TStrForm& f) { widgettest::key(&f, Qt::Key_Escape); });
  // Closed is a result of its own, apart from the Cancelled that the Cancel button gives, so a
  // caller can tell both from Deleted.
  EXPECT_EQ(ShowStreetEditor(host, SeSelected), TStrForm::Closed);
  answer<TStrForm>(TStrForm::IdCancel, [](TStrForm& f) { f.runCommand(TStrForm::IdExit); });
  EXPECT_EQ(ShowStreetEditor(host, SeSelected), TStrForm::Closed);
  answer<TStrForm>(TStrForm::IdCancel, [](TStrForm& f) { f.close(); });
  EXPECT_EQ(ShowStreetEditor(host, SeSelected), TStrForm::Closed);
}

TEST_F(StreetEditorTest, OptionsToggleSnappingAndZoomToTheStreets) {
  drawStreet("A", 50, {{-1000000, 500000}, {-990000, 510000}});
  auto& st = mapengine::userStreetState();
  mapengine::TViewRec& view = mapengine::CurView();
  // Zooming needs a view with a size and a scale, and no window sets them here. SetRegionBounds
  // then works out the view's bounds from these fields.
  view.DrawWidth = view.WindowWidth = 400;
  view.DrawHeight = view.WindowHeight = 300;
  view.ScaleX = view.ScaleY = 0.001;
  mapengine::SetRegionBounds();
  answer<TStrForm>(TStrForm::IdCancel, [&](TStrForm& f) {
    f.runCommand(TStrForm::IdAttach);
    f.runCommand(TStrForm::IdOrtho);
    EXPECT_FALSE(st.SnapToStreets);
    EXPECT_TRUE(st.OrthoMode);
    EXPECT_FALSE(f.menuChecked(TStrForm::IdAttach));
    EXPECT_TRUE(f.menuChecked(TStrForm::IdOrtho));
    // The checks after the form ask for one repaint and for a view that reaches at least from
    // -1000000 to -990000, the west and east ends of the only street.
    f.runCommand(TStrForm::IdZoomAll);
  });
  ShowStreetEditor(host, SeFileWork);
  EXPECT_EQ(host.repaints, 1);
  const mapengine::TViewRec& v = mapengine::CurView();
  EXPECT_LE(v.Left, -1000000);
  EXPECT_GE(v.Right, -990000);
  // These options belong to the engine and not to the form, so they are put back for the tests
  // that follow.
  st.SnapToStreets = true;
  st.OrthoMode = false;
}

TEST_F(StreetEditorTest, DrawAddSaveNewOpenGivesBackTheSameStreets) {
  ASSERT_GT(drawStreet("", 50, {{-1000000, 500000}, {-999000, 500500}, {-998000, 501000}}), 0);
  // The caller names the new street after "&Add".
  answer<TStrForm>(TStrForm::IdApply, [](TStrForm& f) { f.item(TStrForm::IdName).setText("Quay Street"); });
  ASSERT_EQ(ShowStreetEditor(host, SeAdded), TStrForm::Applied);
  // The editor only renames the edit buffer. The caller has to copy the name and type to the
  // street, here number 1, and must do so before the next drawStreet overwrites the buffer.
  mapengine::SetUserStreetAttr(1, mapengine::userStreetState().edit.name, mapengine::GetStreetType());
  drawStreet("Ferry Lane", 77, {{-997000, 502000}, {-996000, 503000}});
  const std::vector<Street> drawn = streets();
  ASSERT_EQ(drawn.size(), 2u);
  EXPECT_EQ(drawn[0].name, "Quay Street");

  const std::string file = path("harbour.str");
  answer<TStrForm>(TStrForm::IdCancel, [&](TStrForm& f) {
    // "&Save" without a file asks where; afterwards it writes there without asking.
    prompts->service().queue(PromptAnswer::file(QString::fromStdString(file)));
    // The first save takes the queued file name. The second has no answer queued, so it has to
    // reuse that name without a prompt. The label shows just the last part of the path.
    f.runCommand(TStrForm::IdSave);
    EXPECT_EQ(f.item(TStrForm::IdFilename).text(), "Filename: ..\\harbour.str");
    f.runCommand(TStrForm::IdSave);
    // "&New" asks, clears and forgets the file.
    queueMessage(platform::kIdYes, "Are you sure?");
    f.runCommand(TStrForm::IdNew);
    EXPECT_EQ(mapengine::UserStreetCount(), 0);
    EXPECT_TRUE(StreetFileName().empty());
    f.runCommand(TStrForm::IdNew);  // with no streets: no question
    // "&Open" (nothing to save), then "No" to the zoom question.
    prompts->service().queue(PromptAnswer::file(QString::fromStdString(file)));
    queueMessage(platform::kIdNo, "Zoom To Street Layer Extents");
    f.runCommand(TStrForm::IdOpen);
  });
  ShowStreetEditor(host, SeFileWork);
  EXPECT_EQ(StreetFileName(), file);
  // The streets were cleared by New and then read back from the file, so equal lists prove that
  // names, types, points and their order survive a save and an open.
  EXPECT_EQ(streets(), drawn) << mapengine::StreetFileText();
  EXPECT_GE(host.refreshes, 1);
  EXPECT_GE(host.repaints, 2);
}

TEST_F(StreetEditorTest, NewThenSaveNeverOverwritesTheOldFile) {
  const std::string old = path("old.str");
  drawStreet("Old Road", 59, {{-1000000, 500000}, {-999000, 500000}});
  ASSERT_TRUE(mapengine::SaveStreetFile(old));
  // Set by hand so the editor starts as if this file were open. If New kept the name, the later
  // Save would write the new layer over it.
  StreetFileName() = old;
  const std::vector<uint8_t> before = fileBytes(old);
  answer<TStrForm>(TStrForm::IdCancel, [&](TStrForm& f) {
    queueMessage(platform::kIdYes, "Are you sure?");
    f.runCommand(TStrForm::IdNew);
    // The street is drawn while the form is open, so Save has something to write and the unchanged
    // file isn't due to an empty layer.
    drawStreet("New Road", 68, {{-998000, 500000}, {-997000, 500000}});
    // "&Save" after "&New" asks where the new layer goes; cancelled, it writes nothing.
    prompts->service().queue(PromptAnswer::fileCancelled());
    f.runCommand(TStrForm::IdSave);
  });
  ShowStreetEditor(host, SeFileWork);
  EXPECT_EQ(fileBytes(old), before);
}

TEST_F(StreetEditorTest, OpenWithYesAndACancelledSaveAsChangesNothing) {
  const std::string other = path("other.str");
  drawStreet("Elsewhere", 50, {{-900000, 400000}, {-899000, 400000}});
  ASSERT_TRUE(mapengine::SaveStreetFile(other));
  mapengine::ClearUserStreets();
  drawStreet("Mine", 59, {{-1000000, 500000}, {-999000, 500000}});
  // A file name is already set, yet answering Yes still leads to a file prompt. That gives the
  // user a way to back out before anything is cleared.
  StreetFileName() = path("mine.str");
  const std::vector<Street> mine = streets();
  answer<TStrForm>(TStrForm::IdCancel, [&](TStrForm& f) {
    queueMessage(platform::kIdYes, "Save User Street Layer?");
    prompts->service().queue(PromptAnswer::fileCancelled());
    // Cancelling the save has to end the whole open command: streets and file name must both stay
    // as they were.
    f.runCommand(TStrForm::IdOpen);  // no open dialog follows
  });
  ShowStreetEditor(host, SeFileWork);
  EXPECT_EQ(streets(), mine);
  EXPECT_EQ(StreetFileName(), path("mine.str"));
  // "No" clears them and loads the file; Import adds a file's streets to those in memory.
  answer<TStrForm>(TStrForm::IdCancel, [&](TStrForm& f) {
    queueMessage(platform::kIdNo, "Save User Street Layer?");
    prompts->service().queue(PromptAnswer::file(QString::fromStdString(other)));
    queueMessage(platform::kIdYes, "Zoom To Street Layer Extents");
    f.runCommand(TStrForm::IdOpen);
    // One street means that "Mine" was cleared before the file was loaded; if the two had been
    // merged there would be two.
    EXPECT_EQ(mapengine::UserStreetCount(), 1);
    prompts->service().queue(PromptAnswer::file(QString::fromStdString(other)));
    // Import adds without looking for duplicates: the file's only street is already loaded, and
    // importing it again makes the count 2. It asks no zoom question, so none is queued.
    f.runCommand(TStrForm::IdImport);
    EXPECT_EQ(mapengine::UserStreetCount(), 2);
  });
  ShowStreetEditor(host, SeFileWork);
  EXPECT_EQ(StreetFileName(), other) << "Import keeps the file name";
  ASSERT_EQ(streets().size(), 2u);
  EXPECT_EQ(streets()[0].name, "Elsewhere");
}

TEST_F(StreetEditorTest, AFileThatCannotBeWrittenIsReportedAndKeepsTheStreets) {
  drawStreet("Kept", 50, {{-1000000, 500000}, {-999000, 500000}});
  const std::string blocked = path("blocked");
  // Makes x.str a directory with something in it, so no file can be written or moved to that name.
  // Unlike a read-only flag, this also stops a test run with full rights.
  std::filesystem::create_directories(blocked + "/x.str/inside");
  answer<TStrForm>(TStrForm::IdCancel, [&](TStrForm& f) {
    // Yes to saving before opening, but the save fails: nothing is opened or cleared.
    queueMessage(platform::kIdYes, "Save User Street Layer?");
    prompts->service().queue(PromptAnswer::file(QString::fromStdString(blocked + "/x.str")));
    // The order matters: the question, the file name, then the report of the failure. No answer
    // for an open prompt follows, since the command must stop here.
    queueMessage(platform::kIdOk, "not saved");
    f.runCommand(TStrForm::IdOpen);
  });
  ShowStreetEditor(host, SeFileWork);
  // The street is still in memory, so a failed save loses no work and the user can try another
  // place.
  EXPECT_EQ(mapengine::UserStreetCount(), 1);
}

}  // namespace
