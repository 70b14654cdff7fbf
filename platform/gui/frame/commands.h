#pragma once
// Commands by number. A menu item, a tool button or an accelerator names a command id; the main
// frame hands it along a chain of targets (the active view, its document, its child frame, the
// main frame, the application) and the first target with a handler runs it.
//
// Before a menu opens and after each command, each item's state is asked along the same chain:
// the first target with an update handler decides (enabled, checked, text); a command that only
// has a handler is enabled; a command nobody handles is grey.
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace platform {

// Standard command ids of the framework, by their classic numbers.
namespace cmd {
inline constexpr int kFileNew = 57600;
inline constexpr int kFileOpen = 57601;
inline constexpr int kFileClose = 57602;
inline constexpr int kFileSave = 57603;
inline constexpr int kFileSaveAs = 57604;
inline constexpr int kFilePrintSetup = 57606;
inline constexpr int kFilePrint = 57607;
inline constexpr int kFilePrintDirect = 57608;
inline constexpr int kFilePrintPreview = 57609;
inline constexpr int kFileRecentFirst = 57616;  // the recent-file entries, newest first
inline constexpr int kFileRecentLast = 57631;
inline constexpr int kWindowArrange = 57649;
inline constexpr int kWindowCascade = 57650;
inline constexpr int kWindowTileHorizontal = 57651;
inline constexpr int kWindowTileVertical = 57652;
inline constexpr int kAppAbout = 57664;
inline constexpr int kAppExit = 57665;
inline constexpr int kViewToolBar = 59392;
inline constexpr int kViewStatusBar = 59393;
inline constexpr int kFirstChildWindow = 0xFF00;  // the window list's entries
// The string of the idle message in the status bar ("Ready").
inline constexpr int kIdleMessageString = 57345;
}  // namespace cmd

// What an update handler may say about a command.
struct CommandState {
  int id = 0;
  bool enabled = true;
  std::optional<bool> checked;  // none: the item keeps the mark it has
  std::optional<QString> text;  // none: the item keeps its text
};

class CommandTarget {
 public:
  using Handler = std::function<void()>;
  using Updater = std::function<void(CommandState&)>;

  virtual ~CommandTarget() = default;

  // Handlers of this target; a later registration of an id replaces the earlier one. An update
  // handler alone (no run handler) decides the state of a command another target runs.
  void addCommand(int id, Handler run, Updater update = {});
  void addUpdateHandler(int id, Updater update);
  void addCommandRange(int first, int last, std::function<void(int id)> run, Updater update = {});
  void removeCommand(int id);

  // Runs command `id` when this target handles it; true when it did.
  virtual bool onCommand(int id);
  // When this target has an update handler for `state.id`, runs it and returns true.
  virtual bool onUpdateCommand(CommandState& state);
  // True when this target has a run handler for `id`.
  virtual bool handlesCommand(int id) const;

 private:
  struct Entry {
    int first = 0;
    int last = 0;
    std::function<void(int)> run;
    Updater update;
  };
  const Entry* find(int id, bool wantRun) const;
  std::vector<Entry> entries_;
};

// Runs `id` on the first target of the chain that handles it (null targets are skipped); false
// when none does.
bool routeCommand(const std::vector<CommandTarget*>& chain, int id);
// The state of `id` as the chain says (see the header's opening comment); `byUpdater` tells
// whether an update handler decided it.
CommandState commandStateOf(const std::vector<CommandTarget*>& chain, int id, bool* byUpdater = nullptr);

}  // namespace platform
