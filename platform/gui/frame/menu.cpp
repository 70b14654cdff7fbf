/*
 * Edits a tree of menu items by command id and turns it into Qt actions. Lookups and removals walk
 * the pop-ups depth first, passing over separators and recent-file slots. fillMenu creates the
 * actions and stores the command id in each one that stands for a command; refreshMenuStates later
 * uses that id to match live actions to items again. Both set enabled, checked and text through
 * applyState. popupMenu joins these steps for a context menu: it takes states from the command
 * chain, shows the menu and may then run the choice.
 */
#include "platform/gui/frame/menu.h"

#include <QAction>
#include <QCursor>
#include <QKeySequence>
#include <QMenu>

#include <map>

#include "platform/gui/promptservice.h"

namespace platform {

MenuItem MenuItem::command(int id, QString text, uint32_t flags) {
  MenuItem m;
  m.id = id;
  m.text = std::move(text);
  // Both type bits are masked out because isPopup and isSeparator read only the flags; a stray bit
  // would make the walks treat a command as a branch or skip it.
  m.flags = flags & ~(kMenuPopup | kMenuSeparator);
  return m;
}

MenuItem MenuItem::separator() {
  MenuItem m;
  m.flags = kMenuSeparator;
  return m;
}

MenuItem MenuItem::popup(QString text, std::vector<MenuItem> items, uint32_t flags) {
  MenuItem m;
  m.text = std::move(text);
  m.flags = (flags | kMenuPopup) & ~kMenuSeparator;
  m.items = std::move(items);
  return m;
}

MenuItem MenuItem::recentFiles(QString placeholder) {
  MenuItem m;
  m.id = cmd::kFileRecentFirst;
  m.text = std::move(placeholder);
  m.flags = kMenuRecentFiles;
  return m;
}

// "&Open...\tCtrl+O" gives "&Open..." here and "Ctrl+O" from accelerator(). Only the first tab
// splits the text.
QString MenuItem::label() const {
  const qsizetype tab = text.indexOf('\t');
  return tab < 0 ? text : text.left(tab);
}

QString MenuItem::accelerator() const {
  const qsizetype tab = text.indexOf('\t');
  return tab < 0 ? QString() : text.mid(tab + 1);
}

QString menuEscaped(const QString& text) {
  QString t = text;
  t.replace('&', "&&");
  return t;
}

namespace {

// Shared by the const and the mutable search; the caller passes its lambda as `self` so that it
// can recurse. A pop-up is entered but never matched by its own id. The recent-file slot is
// skipped because it carries the id of the first recent file and would otherwise be found as that
// command. With duplicate ids the first in menu order wins.
template <typename Items, typename F>
auto* findIn(Items& items, int id, F&& self) {
  using Ptr = decltype(&items[0]);
  for (auto& item : items) {
    if (item.isPopup()) {
      if (Ptr inner = self(item.items, id, self)) return inner;
    } else if (!item.isSeparator() && !(item.flags & kMenuRecentFiles) && item.id == id) {
      return &item;
    }
  }
  return Ptr(nullptr);
}

const MenuItem* findConst(const std::vector<MenuItem>& items, int id) {
  auto self = [](const std::vector<MenuItem>& its, int i, auto& me) -> const MenuItem* { return findIn(its, i, me); };
  return self(items, id, self);
}

MenuItem* findMut(std::vector<MenuItem>& items, int id) {
  auto self = [](std::vector<MenuItem>& its, int i, auto& me) -> MenuItem* { return findIn(its, i, me); };
  return self(items, id, self);
}

bool removeFrom(std::vector<MenuItem>& items, int id) {
  bool any = false;
  for (auto it = items.begin(); it != items.end();) {
    if (it->isPopup()) {
      // The recursive call stands before `|| any`; the other way round, one earlier removal would
      // short-circuit it and leave matches in later pop-ups. A pop-up emptied this way stays.
      any = removeFrom(it->items, id) || any;
      ++it;
    } else if (!it->isSeparator() && !(it->flags & kMenuRecentFiles) && it->id == id) {
      it = items.erase(it);
      any = true;
    } else {
      ++it;
    }
  }
  return any;
}

void collectIds(const std::vector<MenuItem>& items, std::vector<int>& out) {
  for (const MenuItem& m : items) {
    if (m.isPopup()) collectIds(m.items, out);
    else if (!m.isSeparator() && !(m.flags & kMenuRecentFiles) && m.id != 0) out.push_back(m.id);
  }
}

CommandState ownState(const MenuItem& item) {
  CommandState s;
  s.id = item.id;
  s.enabled = !(item.flags & kMenuGreyed);
  s.checked = bool(item.flags & kMenuChecked);
  return s;
}

void applyState(QAction* a, const MenuItem& item, const MenuFill& fill) {
  const CommandState s = fill.state ? fill.state(item) : ownState(item);
  a->setEnabled(s.enabled);
  // A state that leaves `checked` unset falls back to the item's own mark.
  const bool checked = s.checked.value_or(bool(item.flags & kMenuChecked));
  // An action that was once checkable stays so, and a later unchecked state just clears the mark.
  a->setCheckable(checked || a->isCheckable());
  a->setChecked(checked);
  // Only the label part of a new text is used, so the shortcut set by fillMenu stays as it was.
  if (s.text) a->setText(MenuItem{item.id, *s.text, 0, {}}.label());
}

}  // namespace

QString Menu::popupText(int index) const {
  return index >= 0 && index < popupCount() ? t_.popups[size_t(index)].text : QString();
}

// The pointer leads into the menu's vectors, so append or remove may invalidate it.
const MenuItem* Menu::find(int id) const { return findConst(t_.popups, id); }
MenuItem* Menu::findMutable(int id) { return findMut(t_.popups, id); }
bool Menu::has(int id) const { return find(id) != nullptr; }

// Changes only the mark and leaves the structure revision alone, as enable does: existing actions
// can take the new state through refreshMenuStates, without a rebuild.
bool Menu::check(int id, bool on) {
  MenuItem* m = findMutable(id);
  if (!m) return false;
  m->flags = on ? (m->flags | kMenuChecked) : (m->flags & ~kMenuChecked);
  return true;
}

bool Menu::enable(int id, bool on) {
  MenuItem* m = findMutable(id);
  if (!m) return false;
  m->flags = on ? (m->flags & ~kMenuGreyed) : (m->flags | kMenuGreyed);
  return true;
}

bool Menu::isChecked(int id) const {
  const MenuItem* m = find(id);
  return m && (m->flags & kMenuChecked);
}

bool Menu::isGreyed(int id) const {
  const MenuItem* m = find(id);
  return m && (m->flags & kMenuGreyed);
}

bool Menu::setText(int id, const QString& text) {
  MenuItem* m = findMutable(id);
  if (!m) return false;
  m->text = text;
  // Renaming counts as a structural change because refreshing states does not reread the item's
  // text or accelerator.
  ++structure_;
  return true;
}

bool Menu::append(int popupIndex, MenuItem item) {
  if (popupIndex < 0 || popupIndex >= popupCount()) return false;
  t_.popups[size_t(popupIndex)].items.push_back(std::move(item));
  ++structure_;
  return true;
}

bool Menu::remove(int id) {
  const bool any = removeFrom(t_.popups, id);
  if (any) ++structure_;
  return any;
}

std::vector<int> Menu::commandIds() const {
  std::vector<int> out;
  collectIds(t_.popups, out);
  return out;
}

// Adds to whatever the menu already holds and does not clear it. The handlers capture copies of
// `fill`, since the caller's object may be gone when an action fires; anything its functions
// capture by reference must still outlive the menu.
void fillMenu(QMenu& menu, const std::vector<MenuItem>& items, const MenuFill& fill) {
  for (const MenuItem& item : items) {
    if (item.isSeparator()) {
      menu.addSeparator();
      continue;
    }
    if (item.isPopup()) {
      QMenu* sub = menu.addMenu(item.text);
      MenuFill inner = fill;
      inner.windows.clear();  // the list ends the pop-up that asked for it, not its sub-menus
      fillMenu(*sub, item.items, inner);
      continue;
    }
    if (item.flags & kMenuRecentFiles) {
      // The placeholder is disabled and has no handler, so it cannot run the first recent-file
      // command although it carries that id.
      if (fill.recentFiles.isEmpty()) {
        QAction* a = menu.addAction(item.label());
        a->setData(item.id);
        a->setEnabled(false);
      }
      // Ids count up from kFileRecentFirst in list order, and entries that would pass
      // kFileRecentLast are dropped. The texts go in as ready menu text, unlike the window titles
      // below, which are escaped here.
      for (int i = 0; i < fill.recentFiles.size() && cmd::kFileRecentFirst + i <= cmd::kFileRecentLast; ++i) {
        const int id = cmd::kFileRecentFirst + i;
        QAction* a = menu.addAction(fill.recentFiles[i]);
        a->setData(id);
        QObject::connect(a, &QAction::triggered, &menu, [fill, id] {
          if (fill.triggered) fill.triggered(id);
        });
      }
      continue;
    }
    QAction* a = menu.addAction(item.label());
    a->setData(item.id);
    if (const QString accel = item.accelerator(); !accel.isEmpty()) {
      a->setShortcut(QKeySequence::fromString(accel));
      a->setShortcutContext(Qt::WindowShortcut);
    }
    applyState(a, item, fill);
    const int id = item.id;
    QObject::connect(a, &QAction::triggered, &menu, [fill, id] {
      if (fill.triggered) fill.triggered(id);
    });
    QObject::connect(a, &QAction::hovered, &menu, [fill, id] {
      if (fill.hovered) fill.hovered(id);
    });
  }
  if (!fill.windows.isEmpty()) {
    // Only the pop-up that asks for it lists the windows; `fillMenu` is called per pop-up with
    // the list when the pop-up has kMenuWindowList.
    menu.addSeparator();
    for (int i = 0; i < fill.windows.size(); ++i) {
      const int id = cmd::kFirstChildWindow + i;
      // Only the first nine windows get a digit as mnemonic: "R&D" at index 2 becomes "&3 R&&D",
      // while index 9 starts with a plain "10 ".
      const QString number = i < 9 ? QStringLiteral("&%1 ").arg(i + 1) : QStringLiteral("%1 ").arg(i + 1);
      QAction* a = menu.addAction(number + menuEscaped(fill.windows[i]));
      a->setData(id);
      a->setCheckable(true);
      a->setChecked(i == fill.activeWindow);
      QObject::connect(a, &QAction::triggered, &menu, [fill, id] {
        if (fill.triggered) fill.triggered(id);
      });
    }
  }
}

// Indexes the items by id, then walks the live actions and their sub-menus. Recent-file slots are
// left out of the index so that the placeholder stays grey. For duplicate ids emplace keeps the
// first item, whose marks then serve all actions with that id.
void refreshMenuStates(QMenu& menu, const std::vector<MenuItem>& items, const MenuFill& fill) {
  std::map<int, const MenuItem*> byId;
  std::vector<int> ids;
  auto index = [&](const std::vector<MenuItem>& its, auto& self) -> void {
    for (const MenuItem& m : its) {
      if (m.isPopup()) self(m.items, self);
      else if (!m.isSeparator() && !(m.flags & kMenuRecentFiles)) byId.emplace(m.id, &m);
    }
  };
  index(items, index);
  auto walk = [&](QMenu& m, auto& self) -> void {
    for (QAction* a : m.actions()) {
      if (a->menu()) {
        self(*a->menu(), self);
        continue;
      }
      if (a->isSeparator()) continue;
      const int id = a->data().toInt();
      auto it = byId.find(id);
      if (it != byId.end()) applyState(a, *it->second, fill);
    }
  };
  walk(menu, walk);
}

int popupMenu(const MenuItem& popup, const QPoint& globalPos, QWidget* parent, const std::vector<CommandTarget*>& chain,
              bool run) {
  QMenu menu(parent);
  menu.setTitle(popup.text);
  MenuFill fill;
  if (!chain.empty()) {
    fill.state = [&chain](const MenuItem& item) {
      bool byUpdater = false;
      CommandState s = commandStateOf(chain, item.id, &byUpdater);
      // The item's own grey mark counts only when no update handler decided the state; otherwise
      // the handler's answer stands.
      if (!byUpdater && (item.flags & kMenuGreyed)) s.enabled = false;
      return s;
    };
  }
  fillMenu(menu, popup.items, fill);
  // `fill.triggered` is left empty, so choosing an entry runs nothing by itself. The id comes back
  // from the prompt service and is routed below, at most once.
  const int id = PromptService::instance().popupMenu(menu, globalPos);
  if (run && id != 0 && !chain.empty()) routeCommand(chain, id);
  return id;
}

}  // namespace platform
