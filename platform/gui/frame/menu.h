#pragma once
// Menus as data: pop-ups of items, each with a command id, a text whose "&" marks the mnemonic
// and whose part after "\t" is the accelerator ("&Open...\tCtrl+O"), separators, a slot where the
// recent files appear and a pop-up that lists the child windows. A frame shows a `Menu` as its
// menu bar; items can be checked, greyed, renamed, appended and removed while it is shown.
//
// Marks set here (check, grey) hold until an update handler of the command decides otherwise
// (commands.h). `popupMenu` shows one pop-up at a point (a context menu) through the prompt
// service, so a test answers it like any other prompt.
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/gui/frame/commands.h"

class QMenu;
class QPoint;
class QWidget;

namespace platform {

enum MenuFlag : uint32_t {
  kMenuNone = 0,
  kMenuGreyed = 1u << 0,
  kMenuChecked = 1u << 1,
  kMenuSeparator = 1u << 2,
  kMenuPopup = 1u << 3,
  kMenuRecentFiles = 1u << 4,  // where the recent files appear (a grey placeholder when none)
  kMenuWindowList = 1u << 5,   // a pop-up whose end lists the child windows
};

struct MenuItem {
  int id = 0;
  QString text;
  uint32_t flags = kMenuNone;
  std::vector<MenuItem> items;  // a pop-up's items

  static MenuItem command(int id, QString text, uint32_t flags = kMenuNone);
  static MenuItem separator();
  static MenuItem popup(QString text, std::vector<MenuItem> items, uint32_t flags = kMenuNone);
  // The recent-file slot, shown as a grey "Recent File" while the list is empty.
  static MenuItem recentFiles(QString placeholder = QStringLiteral("Recent File"));

  bool isSeparator() const { return flags & kMenuSeparator; }
  bool isPopup() const { return flags & kMenuPopup; }
  QString label() const;        // the text before "\t"
  QString accelerator() const;  // the text after "\t"
};

struct MenuTemplate {
  int resourceId = 0;
  std::vector<MenuItem> popups;  // the menu bar's pop-ups, left to right
};

class Menu {
 public:
  Menu() = default;
  explicit Menu(MenuTemplate t) : t_(std::move(t)) {}

  int resourceId() const { return t_.resourceId; }
  const std::vector<MenuItem>& popups() const { return t_.popups; }
  int popupCount() const { return int(t_.popups.size()); }
  QString popupText(int index) const;

  bool has(int id) const;
  const MenuItem* find(int id) const;
  bool check(int id, bool on);
  bool enable(int id, bool on);
  bool isChecked(int id) const;
  bool isGreyed(int id) const;
  bool setText(int id, const QString& text);
  // Appends to the pop-up at `popupIndex` (0-based, left to right); false when there is none.
  bool append(int popupIndex, MenuItem item);
  // Removes every item with the id; false when there was none.
  bool remove(int id);
  // Every command id of the menu, in order (no separators, pop-ups or slots).
  std::vector<int> commandIds() const;
  // Changes with every edit that adds, removes or renames items (a frame rebuilds then).
  uint64_t structureRevision() const { return structure_; }

 private:
  MenuItem* findMutable(int id);
  MenuTemplate t_;
  uint64_t structure_ = 0;
};

// Builds Qt menu entries from items; every action carries its command id in QAction::data.
struct MenuFill {
  // The state of a command (when empty, the items' own marks).
  std::function<CommandState(const MenuItem& item)> state;
  QStringList recentFiles;   // texts of the recent-file entries, newest first
  QStringList windows;       // titles of the child windows
  int activeWindow = -1;
  std::function<void(int id)> triggered;
  std::function<void(int id)> hovered;  // fly-by help
};
void fillMenu(QMenu& menu, const std::vector<MenuItem>& items, const MenuFill& fill);
// Applies the states again (before a menu opens).
void refreshMenuStates(QMenu& menu, const std::vector<MenuItem>& items, const MenuFill& fill);

// Shows `popup`'s items at `globalPos` with the states that `chain` gives (the items' own marks
// when empty) and returns the chosen id, 0 for none. With `run` the chosen command goes along the
// chain.
int popupMenu(const MenuItem& popup, const QPoint& globalPos, QWidget* parent,
              const std::vector<CommandTarget*>& chain = {}, bool run = true);

// The menu text of a file name or path: "&" doubled so that it shows as itself.
QString menuEscaped(const QString& text);

}  // namespace platform
