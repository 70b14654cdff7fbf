// The data-path dialog and its folder picker on a temporary folder tree: OK stores the four
// folders in the configuration file, Cancel and the help row store nothing, picked folders stay.
#include "mapcontrol/control/dialogs/tqconfig.h"

#include <QPalette>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "dialogtest.h"
#include "mapcontrol/control/dialogs/tpdlg.h"
#include "mapcontrol/engine/mapconfig.h"

using namespace mapcontrol;
using namespace dialogtest;
using platform::kIdCancel;
using platform::kIdOk;

namespace {

// Adds a small folder tree to the temporary folder for the picker to walk; the paths typed into
// the edits need not exist.
class ConfigDialogTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    tree = temp.path().toStdString() + "/tree";
    // "z z" puts a name with a space into the picker's list.
    for (const char* d : {"/a/b", "/a/c/deep", "/a/z z"}) std::filesystem::create_directories(tree + d);
  }
  // The whole file as text, line ends included; a missing file gives an empty string.
  std::string configText() {
    std::ifstream in(configDir() + "Geodrel40.cfg");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::string tree;
};

TEST_F(ConfigDialogTest, OkStoresTheFourFoldersInTheConfigurationFileWhole) {
  mapengine::MapSettings& s = mapengine::mapSettings();
  s.Path_states = "/old/states";
  // 312 characters, longer than the 260 of a classic Windows path buffer.
  const std::string longPath = "/data/" + std::string(300, 'x') + "/data1";
  // Queued before the dialog is shown, because the modal run takes its answer from the queue. Rows
  // go by tag: 0 for the states folder, 1 to 3 for the data folders, 6 for help.
  answer<TQconfig>(kIdOk, [&](TQconfig& d) {
    EXPECT_EQ(d.item(TQconfig::editId(0)).text(), "/old/states");
    EXPECT_EQ(d.item(TQconfig::editId(6)).text(), "");
    EXPECT_EQ(d.highlighted(), 0);
    d.item(TQconfig::editId(0)).setText("/maps/states");
    d.item(TQconfig::editId(1)).setText(QString::fromStdString(longPath));
    d.item(TQconfig::editId(2)).setText("/maps/landmarks with spaces");
    d.item(TQconfig::editId(3)).setText("/maps/search");
    d.item(TQconfig::editId(6)).setText("/maps/help");
  });
  EXPECT_EQ(ShowConfigDialog(host), kIdOk);
  EXPECT_EQ(s.Path_states, "/maps/states");
  EXPECT_EQ(s.Path_data1, longPath) << "never cut";
  EXPECT_EQ(s.Path_data2, "/maps/landmarks with spaces");
  EXPECT_EQ(s.Path_data3, "/maps/search");
  const std::string text = configText();
  // The line end is part of the search, so a value that was cut or had something appended would
  // not match.
  EXPECT_NE(text.find("CDSTATE=/maps/states\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("CDDATA1=" + longPath + "\r\n"), std::string::npos);
  EXPECT_NE(text.find("CDDATA2=/maps/landmarks with spaces\r\n"), std::string::npos);
  EXPECT_NE(text.find("CDDATA3=/maps/search\r\n"), std::string::npos);
  EXPECT_EQ(text.find("/maps/help"), std::string::npos) << "the help row is not kept";
}

TEST_F(ConfigDialogTest, CancelTheHelpRowAndDefaultsThenCancelStoreNothing) {
  mapengine::MapSettings& s = mapengine::mapSettings();
  s.Path_states = "/keep/states";
  const mapengine::MapSettings before = s;
  answer<TQconfig>(kIdCancel, [](TQconfig& d) {
    // Fills the edits alone; the settings would change only on OK.
    d.setDefaults();
    EXPECT_EQ(d.item(TQconfig::editId(0)).text().toStdString(), TQconfig::defaultFolder(0));
    EXPECT_TRUE(d.item(TQconfig::editId(6)).text().endsWith("/help"));
  });
  ShowConfigDialog(host);
  EXPECT_EQ(s.Path_states, before.Path_states);
  // Checked before the OK run below, so it speaks for Cancel alone.
  EXPECT_FALSE(std::filesystem::exists(configDir() + "Geodrel40.cfg"));
  // The other rows keep the text they opened with, so OK writes the same folders back.
  answer<TQconfig>(kIdOk, [](TQconfig& d) { d.item(TQconfig::editId(6)).setText("/only/help"); });
  ShowConfigDialog(host);
  EXPECT_EQ(s.Path_states, before.Path_states);
  EXPECT_EQ(s.Path_data1, before.Path_data1);
  EXPECT_EQ(s.Path_data3, before.Path_data3);
  // The defaults lie in the control's per-user data folder.
  for (int tag : TQconfig::kTags) {
    const std::string folder = TQconfig::defaultFolder(tag);
    EXPECT_TRUE(folder.find("Geodrel40/") != std::string::npos) << folder;
  }
}

TEST_F(ConfigDialogTest, APickedFolderStaysInItsEditAndCancelKeepsTheStart) {
  const std::string start = tree + "/a";
  mapengine::mapSettings().Path_data2 = start;
  answer<TQconfig>(kIdOk, [&](TQconfig& d) {
    // Queued from inside the outer dialog's run; the press of the browse button further down opens
    // the picker and uses this answer.
    answer<TPDlg>(TPDlg::IdSetPath, [&](TPDlg& p) {
      EXPECT_EQ(p.currentFolder(), start);
      EXPECT_EQ(p.folderNames(), (std::vector<std::string>{"..", "b", "c", "z z"}));
      EXPECT_EQ(p.item(TPDlg::IdCurrent).text().toStdString(), start);
      EXPECT_EQ(p.size(), QSize(TPDlg::kWidth, TPDlg::kHeight));
      EXPECT_EQ(p.pos(), d.frameGeometry().topLeft()) << "placed over the dialog";
      // Index 2 in the list, counting "..", is "c".
      p.item(TPDlg::IdFolders).setCurSel(2);
      p.command(TPDlg::IdFolders, platform::Notify::DoubleClicked);  // into "c"
      EXPECT_TRUE(p.enterFolder("deep"));
      EXPECT_TRUE(p.enterFolder(".."));
      // Neither refusal may move the picker. "../.." does lead to an existing folder, but
      // enterFolder() takes one step at a time, and the "/c" expected after the picker closes
      // shows that both left it in place.
      EXPECT_FALSE(p.enterFolder("missing"));
      EXPECT_FALSE(p.enterFolder("../.."));
    });
    d.command(TQconfig::buttonId(2));
    EXPECT_EQ(d.item(TQconfig::editId(2)).text().toStdString(), start + "/c");
    EXPECT_EQ(d.highlighted(), 2);
    // The row picked last is drawn in red, the others in grey.
    EXPECT_EQ(d.item(TQconfig::editId(2)).widget()->palette().color(QPalette::Text), QColor(255, 0, 0));
    EXPECT_EQ(d.item(TQconfig::editId(0)).widget()->palette().color(QPalette::Text), QColor(128, 128, 128));
    // Cancel in the picker returns the start path unchanged.
    answer<TPDlg>(kIdCancel, [](TPDlg& p) { EXPECT_TRUE(p.enterFolder("deep")); });
    // This time the picker opens on ".../c" and walks into "deep", so an edit still ending in "/c"
    // proves that Cancel drops the walk.
    d.command(TQconfig::buttonId(2));
    EXPECT_EQ(d.item(TQconfig::editId(2)).text().toStdString(), start + "/c");
  });
  ShowConfigDialog(host);
  // The picker changes just the edit; it is OK in the outer dialog that stores the folder.
  EXPECT_EQ(mapengine::mapSettings().Path_data2, start + "/c");
}

TEST_F(ConfigDialogTest, AStartFolderThatIsMissingOpensOnItsNearestFolder) {
  struct Case {
    // A missing path climbs to its first existing parent: "/a/missing/deeper" loses two parts and
    // opens on "/a". A trailing slash is dropped, and an empty or relative path without an
    // existing folder opens on the root.
    std::string start, opens;
  } cases[] = {
      {tree + "/a/missing/deeper", tree + "/a"},
      {tree + "/a/b/", tree + "/a/b"},
      {"", "/"},
      {"relative/nowhere", "/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    answer<TPDlg>(TPDlg::IdSetPath, [&](TPDlg& p) { EXPECT_EQ(p.currentFolder(), c.opens); });
    EXPECT_EQ(SelectDataPath(c.start, QRect(10, 10, 355, 272)), c.opens);
    answer<TPDlg>(kIdCancel, [](TPDlg&) {});
    // Cancel hands back the start text exactly as given, even where no such folder exists.
    EXPECT_EQ(SelectDataPath(c.start, QRect(10, 10, 355, 272)), c.start);
  }
  EXPECT_EQ(TPDlg::volumeOf("/"), "/");
  EXPECT_EQ(TPDlg::volumeOf("relative"), "");
}

}  // namespace
