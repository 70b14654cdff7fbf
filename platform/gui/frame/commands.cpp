/*
 * Keeps the handlers of a target in one list and answers from it who runs a command and what state
 * the command is in. The search goes from the newest entry to the oldest, so the order of
 * registration matters where ranges and single ids overlap. routeCommand and commandStateOf put
 * the question to the targets of a chain in order and stop at the first that answers.
 */
#include "platform/gui/frame/commands.h"

#include <algorithm>

namespace platform {

void CommandTarget::addCommand(int id, Handler run, Updater update) {
  removeCommand(id);
  Entry e;
  e.first = e.last = id;
  if (run) e.run = [run](int) { run(); };
  e.update = std::move(update);
  entries_.push_back(std::move(e));
}

// An existing entry for exactly this id keeps its run handler. Otherwise the new entry only
// updates: where a range 10 to 20 runs commands, an update handler for 12 sets the state of 12
// while the range still runs it.
void CommandTarget::addUpdateHandler(int id, Updater update) {
  for (Entry& e : entries_) {
    if (e.first == id && e.last == id) {
      e.update = std::move(update);
      return;
    }
  }
  Entry e;
  e.first = e.last = id;
  e.update = std::move(update);
  entries_.push_back(std::move(e));
}

void CommandTarget::addCommandRange(int first, int last, std::function<void(int id)> run, Updater update) {
  Entry e;
  e.first = std::min(first, last);
  e.last = std::max(first, last);
  e.run = std::move(run);
  e.update = std::move(update);
  entries_.push_back(std::move(e));
}

// A wider range that covers the id stays, and handles the id again once the single entry is gone.
void CommandTarget::removeCommand(int id) {
  entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                [id](const Entry& e) { return e.first == id && e.last == id; }),
                 entries_.end());
}

// The newest entry that covers `id` (with a run or an update handler, as asked).
const CommandTarget::Entry* CommandTarget::find(int id, bool wantRun) const {
  for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
    if (id < it->first || id > it->last) continue;
    if (wantRun ? bool(it->run) : bool(it->update)) return &*it;
  }
  return nullptr;
}

bool CommandTarget::onCommand(int id) {
  const Entry* e = find(id, true);
  if (!e) return false;
  // A copy: the handler may remove its own entry (or delete this target).
  const std::function<void(int)> run = e->run;
  run(id);
  return true;
}

bool CommandTarget::onUpdateCommand(CommandState& state) {
  const Entry* e = find(state.id, false);
  if (!e) return false;
  // Copied for the same reason as in onCommand: e points into entries_, which the handler may
  // change.
  const Updater update = e->update;
  update(state);
  return true;
}

bool CommandTarget::handlesCommand(int id) const { return find(id, true) != nullptr; }

bool routeCommand(const std::vector<CommandTarget*>& chain, int id) {
  for (CommandTarget* t : chain) {
    if (t && t->onCommand(id)) return true;
  }
  return false;
}

CommandState commandStateOf(const std::vector<CommandTarget*>& chain, int id, bool* byUpdater) {
  CommandState state;
  state.id = id;
  if (byUpdater) *byUpdater = false;
  for (CommandTarget* t : chain) {
    if (t && t->onUpdateCommand(state)) {
      if (byUpdater) *byUpdater = true;
      return state;
    }
  }
  state.enabled = false;
  for (CommandTarget* t : chain) {
    if (t && t->handlesCommand(id)) {
      state.enabled = true;
      break;
    }
  }
  return state;
}

}  // namespace platform
