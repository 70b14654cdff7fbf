// Menus and commands: the route from the active view to the application, the states that update
// handlers give menu items and tool buttons, marks set on items, items added while the program
// runs, accelerators, context menus and fly-by help.
#include <QTest>
#include <QToolBar>

#include "frametest.h"

using namespace platform;
using namespace showcase;

namespace {

// Runs commands through a live showcase frame with one document open, checking which target serves
// each command and how its state reaches menu items and tool buttons. The fixture holds one
// command target per level, listed in the order the chain is walked. A test attaches handlers at
// chosen levels, issues the command by routing, message, action or pop-up menu, then compares the
// names the handlers wrote down. Item states are mostly read through menuAction, which runs the
// update handlers first, so a lookup is also a refresh.
enum Level { kView, kDocument, kChild, kMain, kApp, kLevels };
// Indexed by Level, so the order must match the enum; the tests compare against these exact
// strings.
const char* const kLevelNames[kLevels] = {"view", "document", "child frame", "main frame", "application"};

class Commands : public FrameTest {
 protected:
  // The document has to be open before the targets are collected, since the view, document and
  // child frame come from it. If the assertion fails, GoogleTest skips the test body, so no test
  // runs with half the chain.
  void SetUp() override {
    FrameTest::SetUp();
    app->openDocumentFile(makeFile("routed.txt"));
    ASSERT_NE(frame->activeView(), nullptr);
    targets[kView] = frame->activeView();
    targets[kDocument] = frame->activeDocument();
    targets[kChild] = frame->activeChild();
    targets[kMain] = frame;
    targets[kApp] = app.get();
  }
  // Gives `level` a handler of `id` that writes down who ran.
  void handle(Level level, int id) {
    // `level` is captured by value because the handler outlives this call. `ran` is reached
    // through the fixture, which outlasts the handlers: TearDown destroys the application first.
    targets[level]->addCommand(id, [this, level] { ran.push_back(kLevelNames[level]); });
  }

  // Borrowed pointers, not owned here. The first three belong to the open document, so a test that
  // closes it attaches its handlers beforehand.
  CommandTarget* targets[kLevels] = {};
  std::vector<std::string> ran;
};

TEST_F(Commands, TheFirstTargetAlongTheChainRunsTheCommand) {
  // `handlers` lists levels in chain order, so the first one is the expected runner: {kMain, kApp}
  // must give "main frame" and leave the application's handler unrun.
  struct Row {
    int id;
    std::vector<Level> handlers;
    const char* runs;  // null: nobody, and the item is grey
  };
  const Row table[] = {
      {40001, {kView, kDocument, kChild, kMain, kApp}, "view"},
      {cmd::kFileOpen, {kView, kMain}, "view"},  // the view's Open beats the frame's and the application's
      {40003, {kDocument, kApp}, "document"},
      {40004, {kChild, kMain}, "child frame"},
      {40005, {kMain, kApp}, "main frame"},
      {40006, {kApp}, "application"},
      {40007, {}, nullptr},
  };
  // Handlers stay attached from row to row, so each row needs an id of its own; only the record of
  // who ran is cleared.
  for (const Row& r : table) {
    ran.clear();
    for (Level l : r.handlers) handle(l, r.id);
    const bool handled = frame->routeCommand(r.id);
    EXPECT_EQ(handled, r.runs != nullptr) << r.id;
    EXPECT_EQ(ran, r.runs ? std::vector<std::string>{r.runs} : std::vector<std::string>{}) << r.id;
    // With no update handler attached, the enabled state simply follows whether some target on the
    // chain handles the id.
    EXPECT_EQ(frame->commandState(r.id).enabled, r.runs != nullptr) << r.id;
  }
  // A command message to the frame takes the same road.
  ran.clear();
  // Relies on the child frame and main frame handlers that the table's 40004 row left in place.
  frame->send(kCommandMessage, 40004, 0);
  EXPECT_EQ(ran, std::vector<std::string>{"child frame"});
}

TEST_F(Commands, WithoutADocumentOnlyTheFrameAndTheApplicationAnswer) {
  // Attached while the view still exists; closing the document takes this handler off the chain,
  // while the application's 40011 stays reachable.
  handle(kView, 40010);
  handle(kApp, 40011);
  EXPECT_TRUE(frame->routeCommand(cmd::kFileClose));
  ASSERT_EQ(frame->activeView(), nullptr);
  EXPECT_FALSE(frame->routeCommand(40010));
  EXPECT_FALSE(frame->commandState(40010).enabled);
  EXPECT_TRUE(frame->routeCommand(40011));
  EXPECT_EQ(ran, std::vector<std::string>{"application"});
}

TEST_F(Commands, MenuItemsTakeTheirStatesFromTheChain) {
  // The grid toggle is the view's, with an update handler that checks it.
  QAction* grid = menuAction(kToggleGrid);
  ASSERT_NE(grid, nullptr);
  EXPECT_TRUE(grid->isEnabled());
  EXPECT_FALSE(grid->isChecked());
  EXPECT_TRUE(frame->routeCommand(kToggleGrid));
  EXPECT_TRUE(menuAction(kToggleGrid)->isChecked()) << "the marks follow right after the command";
  EXPECT_TRUE(frame->toolBar()->action(kToggleGrid)->isChecked()) << "and on the tool bar too";

  // Nobody serves this one: grey.
  EXPECT_FALSE(menuAction(kUpdateFirmware)->isEnabled());

  // An update handler further up decides, even against a handler closer to the view.
  handle(kView, 40020);
  targets[kDocument]->addUpdateHandler(40020, [](CommandState& s) { s.enabled = false; });
  // Position 2 is the Tools pop-up, counting from zero.
  frame->shownMenu()->append(2, MenuItem::command(40020, "Decided"));
  EXPECT_FALSE(menuAction(40020)->isEnabled());

  // An update handler may rename the item.
  QAction* floatItem = menuAction(kFloatToolBar);
  EXPECT_EQ(floatItem->text(), "&Float Toolbar");
  EXPECT_TRUE(frame->routeCommand(kFloatToolBar));
  EXPECT_EQ(menuAction(kFloatToolBar)->text(), "Dock &Toolbar");
}

TEST_F(Commands, MarksSetOnItemsHoldUnlessAnUpdateHandlerDecides) {
  Menu* menu = frame->shownMenu();
  ASSERT_NE(menu, nullptr);
  handle(kView, 40030);
  menu->append(2, MenuItem::command(40030, "Marked"));
  // The view's handler for 40030 has no update handler with it, so nothing overrides the marks set
  // here on the item.
  EXPECT_TRUE(menu->check(40030, true));
  EXPECT_TRUE(menu->enable(40030, false));
  QAction* a = menuAction(40030);
  ASSERT_NE(a, nullptr);
  EXPECT_TRUE(a->isChecked());
  EXPECT_FALSE(a->isEnabled()) << "greyed on the item, though a handler exists";
  targets[kView]->addUpdateHandler(40030, [](CommandState& s) {
    s.enabled = true;
    s.checked = false;
  });
  // Looked up again because the new update handler takes effect in the refresh that menuAction
  // performs.
  a = menuAction(40030);
  EXPECT_TRUE(a->isEnabled());
  EXPECT_FALSE(a->isChecked());
  EXPECT_FALSE(menu->check(49999, true)) << "no such item";
}

TEST_F(Commands, ItemsAppendedWhileRunningAppearInTheirPopUp) {
  // The showcase appends its "Line Count" item to the Tools pop-up at start.
  EXPECT_EQ(popupTexts("&Tools"),
            QStringList({"Open in &Editor", "&Refresh", "&Float Toolbar", "Update &Firmware", "-", "&Line Count"}));
  EXPECT_TRUE(frame->routeCommand(kLineCount));
  // The count comes from makeFile, which writes five lines by default.
  EXPECT_EQ(frame->statusBar().message(), "5 lines");
  frame->shownMenu()->append(2, MenuItem::command(40040, "&Added"));
  EXPECT_EQ(popupTexts("&Tools").back(), "&Added");
  EXPECT_TRUE(frame->shownMenu()->remove(40040));
  EXPECT_NE(popupTexts("&Tools").back(), "&Added");
  // There is no pop-up at position 9, so append reports false.
  EXPECT_FALSE(frame->shownMenu()->append(9, MenuItem::command(40041, "Nowhere")));
}

TEST_F(Commands, UpdateHandlersRunBeforeAMenuOpensAndAfterEachCommand) {
  int asked = 0;
  targets[kView]->addCommand(40050, [] {}, [&asked](CommandState&) { ++asked; });
  frame->shownMenu()->append(2, MenuItem::command(40050, "Counted"));
  menuAction(40050);  // builds the bar again with the item
  // The lookup above has already run the update handlers, so the count restarts here to credit
  // only what opening the menu causes.
  asked = 0;
  for (QAction* top : frame->menuBar()->actions()) {
    if (top->text() == "&Tools") emit top->menu()->aboutToShow();
  }
  EXPECT_GE(asked, 1);
  const int before = asked;
  // Routes a different command on purpose: the counter for 40050 must still rise, which shows that
  // the refresh covers other items too.
  frame->routeCommand(kRefresh);
  EXPECT_GT(asked, before);
}

TEST_F(Commands, AcceleratorsWrittenInMenuTextsRunTheirCommands) {
  QAction* open = menuAction(cmd::kFileOpen);
  ASSERT_NE(open, nullptr);
  EXPECT_EQ(open->text(), "&Open...");
  EXPECT_EQ(open->shortcut(), QKeySequence("Ctrl+O"));
  // The view comes first on the chain, so triggering Open runs this recorder and never reaches the
  // usual handler.
  handle(kView, cmd::kFileOpen);
  open->trigger();
  EXPECT_EQ(ran, std::vector<std::string>{"view"});
  // An accelerator without a menu item.
  frame->addAccelerator(QKeySequence("Ctrl+Shift+P"), cmd::kFilePrintDirect);
  handle(kView, cmd::kFilePrintDirect);
  QList<QAction*> own = frame->actions();
  ASSERT_FALSE(own.isEmpty());
  // The accelerator just added is the last of the frame's own actions.
  own.back()->trigger();
  EXPECT_EQ(ran.back(), "view");
}

class ContextMenus : public Commands {
 protected:
  // The base fixture turns a prompt failure into a test failure; here it is collected, because
  // choosing a grey item is meant to cause one.
  void onPromptFailure(const std::string& f) override { failures.push_back(f); }
  std::vector<std::string> failures;
};

TEST_F(ContextMenus, TheChosenItemRunsAlongTheChainAndGreyItemsCannotBeChosen) {
  const MenuItem popup = MenuItem::popup("Toolbar", {MenuItem::command(41001, "&Unanchor"),
                                                     MenuItem::command(41002, "&Anchor"), MenuItem::separator(),
                                                     MenuItem::command(41003, "&Close")});
  handle(kView, 41001);
  handle(kMain, 41003);
  targets[kMain]->addUpdateHandler(41002, [](CommandState& s) { s.enabled = false; });
  // Answers are queued before the menu is shown, as popupMenu takes its choice from the queue.
  prompts().queue(PromptAnswer::menuChoice(41003));
  EXPECT_EQ(popupMenu(popup, QPoint(10, 10), frame, frame->commandChain()), 41003);
  EXPECT_EQ(ran, std::vector<std::string>{"main frame"});
  prompts().queue(PromptAnswer::menuChoice(41002));
  // Zero is also the result of dismissing the menu, so the recorded failure is what tells a
  // refused choice from a dismissal.
  EXPECT_EQ(popupMenu(popup, QPoint(10, 10), frame, frame->commandChain()), 0);
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_NE(failures[0].find("no enabled item 41002"), std::string::npos);
  prompts().queue(PromptAnswer::menuChoice(0));
  EXPECT_EQ(popupMenu(popup, QPoint(10, 10), frame, frame->commandChain()), 0);
  // Still the single run from 41003: neither the grey choice nor the dismissal ran a handler.
  EXPECT_EQ(ran.size(), 1u);
}

TEST_F(Commands, ToolButtonsShowTipsAndTheirFlyByHelpInTheStatusBar) {
  ToolBar* bar = frame->toolBar();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->toolTip(cmd::kFileOpen), "Open");
  EXPECT_EQ(frame->statusBar().message(), "Ready");
  bar->action(cmd::kFileOpen)->hover();
  EXPECT_EQ(frame->statusBar().message(), "Open an existing document");
  QEvent leave(QEvent::Leave);
  // No real pointer moves in the test, so the leave event is sent by hand; sendEvent delivers it
  // before returning, and the message can be checked at once.
  QApplication::sendEvent(bar->widget(), &leave);
  EXPECT_EQ(frame->statusBar().message(), "Ready");
  // Menu items give their help the same way.
  QAction* print = menuAction(cmd::kFilePrint);
  print->hover();
  EXPECT_EQ(frame->statusBar().message(), "Print the active document");
}

TEST_F(Commands, TheBarSwitchesShowHideAndCheck) {
  EXPECT_TRUE(menuAction(cmd::kViewToolBar)->isChecked());
  EXPECT_TRUE(menuAction(cmd::kViewStatusBar)->isChecked());
  EXPECT_TRUE(frame->routeCommand(cmd::kViewToolBar));
  EXPECT_FALSE(frame->toolBar()->pane().isVisible());
  EXPECT_FALSE(menuAction(cmd::kViewToolBar)->isChecked());
  EXPECT_TRUE(frame->routeCommand(cmd::kViewStatusBar));
  EXPECT_TRUE(frame->statusBar().isHidden());
  EXPECT_FALSE(menuAction(cmd::kViewStatusBar)->isChecked());
  // The same command switches both ways, so routing it a second time brings the bar back.
  EXPECT_TRUE(frame->routeCommand(cmd::kViewToolBar));
  EXPECT_TRUE(frame->toolBar()->pane().isVisible());
  EXPECT_EQ(frame->toolBar()->pane().state(), DockPane::State::Docked) << "back where it was";
}

}  // namespace
