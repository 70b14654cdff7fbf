// The line editor: the clicked points, Add with "Duplicate" and a comma in the name refused, Delete,
// Save with numbered backups, the question when the control goes, and a window that stays on top.
#include "dialogfixture.h"
#include "mapcontrol/search/dialogs/linedlg.h"
#include "mapcontrol/search/routecalc.h"
#include "platform/gui/beep.h"
#include "platform/gui/toolwindow.h"

using namespace mapsearch;
using namespace searchtest;

namespace {

TEST_F(DialogTest, LineEditorPointsEntriesAndSaves) {
  const std::filesystem::path file = routeState().userRoadPath;
  writeText(file, "Pline 2\r\n1,2\r\n3,4\r\n(OLD RD,14)\r\n");
  EXPECT_FALSE(lineEditor());
  SetLineEnds(5, 6);  // no editor: nothing
  TLineDlg* e = OpenLineEditor();
  ASSERT_TRUE(e);
  EXPECT_TRUE(platform::isOnTop(e));
  EXPECT_TRUE(e->isVisible());
  EXPECT_EQ(e->entries(), std::vector<std::string>{"Pline 2\t1,2\t3,4\t(OLD RD,14)"});
  EXPECT_EQ(e->roadClass(), 9);
  // Clicking A and then B shows From = B and To = A.
  SetLineEnds(-1900000, 590000);
  SetLineEnds(-1899000, 591000);
  EXPECT_EQ(e->item(TLineDlg::EdFrom).text(), "-1899000,591000");
  EXPECT_EQ(e->item(TLineDlg::EdTo).text(), "-1900000,590000");
  e->item(TLineDlg::EdName).setText("NEW RAMP");
  e->item(TLineDlg::RbRamp).setCheck(1);
  e->command(TLineDlg::RbRamp);
  e->AddClick();
  ASSERT_EQ(e->entries().size(), 2u);
  EXPECT_EQ(e->entries()[1], "Pline 2\t-1899000,591000\t-1900000,590000\t(NEW RAMP,93)");
  EXPECT_EQ(e->statusText(), "Num:2");
  e->AddClick();
  EXPECT_EQ(e->statusText(), "Duplicate");
  EXPECT_EQ(platform::beepCount(), 1);
  EXPECT_EQ(e->entries().size(), 2u);
  // A comma in the name is refused with a message: the reader could not read the entry back.
  e->item(TLineDlg::EdName).setText("MAIN, REAR");
  answerMessage(platform::kIdOk, "cannot hold a comma");
  e->AddClick();
  EXPECT_EQ(e->statusText(), "Comma in name");
  EXPECT_EQ(e->entries().size(), 2u);
  e->item(TLineDlg::EdName).setText("MAIN REAR");
  e->AddClick();
  ASSERT_EQ(e->entries().size(), 3u);
  e->item(TLineDlg::List).setCurSel(2);
  e->DeleteSelected();
  // A double click puts an entry's points and name back.
  e->EntryDoubleClick(0);
  EXPECT_EQ(e->item(TLineDlg::EdFrom).text(), "1,2");
  EXPECT_EQ(e->item(TLineDlg::EdName).text(), "OLD RD");
  // Two saves keep the file before each as the next free backup.
  writeText(file.parent_path() / "Xmap000.rte", "x");
  ASSERT_TRUE(e->SaveClick());
  ASSERT_TRUE(e->SaveClick());
  EXPECT_EQ(readText(file.parent_path() / "Xmap001.rte"), "Pline 2\r\n1,2\r\n3,4\r\n(OLD RD,14)\r\n");
  EXPECT_TRUE(std::filesystem::exists(file.parent_path() / "Xmap002.rte"));
  EXPECT_EQ(readText(file),
            "Pline 2\r\n1,2\r\n3,4\r\n(OLD RD,14)\r\nPline 2\r\n-1899000,591000\r\n-1900000,590000\r\n(NEW RAMP,93)\r\n");
  // Delete, then the question when the control goes: Cancel keeps the file, OK saves.
  e->item(TLineDlg::List).setCurSel(0);
  e->DeleteSelected();
  EXPECT_EQ(e->entries().size(), 1u);
  answerMessage(platform::kIdCancel, "Save Route Mods?");
  AskSaveRouteMods();
  EXPECT_NE(readText(file).find("OLD RD"), std::string::npos);
  answerMessage(platform::kIdOk, "Save Route Mods?");
  AskSaveRouteMods();
  EXPECT_EQ(readText(file).find("OLD RD"), std::string::npos);
  screenshot(e, "line-editor");
}

}  // namespace
