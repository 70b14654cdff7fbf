// The routing window's saved routes (the "Routes" tab of its programmer page): the history of
// calculated routes drawn under its three-section header, loaded from and saved to "*.hst" files
// (routehistory.h), a line's description edited in place, and a double click that makes a saved
// line's start and finish the window's ends.
#include <QListWidget>

#include "mapcontrol/search/dialogs/routedlg.h"
#include "mapcontrol/search/dialogs/routehistory.h"
#include "mapcontrol/search/routecalc.h"
#include "platform/gui/beep.h"
#include "platform/gui/headerbar.h"
#include "platform/gui/promptservice.h"

namespace mapsearch {

// Takes the row's text from history_, the list supplying just the index, so both must stay in step
// line by line. An index outside history_ paints "Empty". Columns follow the header's sections;
// without a header they are 125 wide, so the third starts at 250 and its text gets 121.
void TRtedlg::drawHistoryLine(platform::Dc& dc, const platform::DrawItemInfo& info) {
  paintRowBackground(dc, info, platform::colors::white);
  auto* h = platform::HeaderBar::of(item(HdRoutes));
  if (info.index < 0 || info.index >= int(history_.size())) {
    dc.textOut(info.rect.left() + 2, info.rect.top() + 1, "Empty");
    return;
  }
  const HistoryLine l = ParseHistoryLine(history_[size_t(info.index)]);
  const std::string cells[3] = {l.description, l.start, l.finish};
  for (int c = 0; c < 3; ++c) {
    const int x = info.rect.left() + (h ? h->sectionLeft(c) : c * 125);
    cellText(dc, x + 2, info.rect.top() + 1, (h ? h->sectionWidth(c) : 125) - 4, cells[c]);
  }
}

// historyFile_ and the status label change after a successful write, so a failed save under a new
// name leaves the next Save on the file used before.
void TRtedlg::writeHistory(const std::string& path) {
  if (const platform::Status s = WriteRouteHistory(path, history_); !s) {
    platform::PromptService::instance().messageBox(qs(s.message()), "Routing", platform::MessageIcon::Error,
                                                   platform::MessageButtons::Ok, this);
    return;
  }
  historyFile_ = path;
  item(LbRoutesStatus).setText(QString::fromStdString(path));
}

void TRtedlg::LoadClick() {
  platform::FileDialogRequest r;
  r.title = "Load Routes";
  r.filter = "*.hst|*.hst";
  r.defaultExtension = "hst";
  const auto path = platform::PromptService::instance().openFile(r, this);
  if (!path) return;
  const std::string file = WithHistoryExtension(path->toStdString());
  // The file is read before anything is replaced: on an error the window keeps its history,
  // selection and file name.
  auto lines = ReadRouteHistory(file);
  if (!lines) {
    platform::PromptService::instance().messageBox(qs(lines.error().message), "Routing", platform::MessageIcon::Error,
                                                   platform::MessageButtons::Ok, this);
    return;
  }
  history_ = std::move(*lines);
  // The old selection is an index into the replaced lines; kept, it would let DescriptionEdited
  // rewrite an unrelated route.
  historySel_ = -1;
  item(LbxRoutes).resetContent();
  for (const std::string& l : history_) item(LbxRoutes).addString(qs(l));
  historyFile_ = file;
  item(LbRoutesStatus).setText(QString::fromStdString(file));
}

void TRtedlg::SaveAsClick() {
  platform::FileDialogRequest r;
  r.title = "Save Routes";
  r.filter = "*.hst|*.hst";
  r.defaultExtension = "hst";
  const auto path = platform::PromptService::instance().saveFile(r, this);
  if (!path) return;
  writeHistory(WithHistoryExtension(path->toStdString()));
}

void TRtedlg::SaveClick() {
  // The bare pattern is the initial value of historyFile_ and means that no file was loaded or
  // saved yet, so there is no name to write to.
  if (historyFile_ == "*.hst") return;
  writeHistory(historyFile_);
}

// Keeps even an index outside the history, such as -1, which makes DescriptionEdited ignore typing
// until a line is selected.
void TRtedlg::HistorySelect(int index) {
  historySel_ = index;
  if (index < 0 || index >= int(history_.size())) return;
  // Filling the field by code must raise no change signal, or it could come back as an edit of the
  // line just selected.
  const QSignalBlocker quiet(item(EdDescription).widget());
  item(EdDescription).setText(qs(ParseHistoryLine(history_[size_t(index)]).description));
}

void TRtedlg::DescriptionEdited(const QString& text) {
  if (historySel_ < 0 || historySel_ >= int(history_.size())) return;
  std::string& line = history_[size_t(historySel_)];
  // EditedHistoryLine builds a whole new string before the assignment replaces the line it reads
  // from.
  line = EditedHistoryLine(str(text), line);
  if (auto* list = qobject_cast<QListWidget*>(item(LbxRoutes).widget()); list && list->item(historySel_))
    list->item(historySel_)->setText(qs(line));
}

void TRtedlg::HistoryDoubleClick(int index) {
  if (index < 0 || index >= int(history_.size())) return;
  const HistoryLine l = ParseHistoryLine(history_[size_t(index)]);
  // A line whose positions do not read leaves both ends as they were.
  if (!l.positions) {
    platform::beep();
    return;
  }
  RouteState& rs = routeState();
  // The ends get their parsed positions here and their coordinate text through SetStartText and
  // SetFinishText.
  rs.RouteStartX = l.startX;
  rs.RouteStartY = l.startY;
  SetStartText(ShortStr(l.start), "Saved Start");
  rs.RouteFinishX = l.finishX;
  rs.RouteFinishY = l.finishY;
  SetFinishText(ShortStr(l.finish), "Saved Finish");
  routeSettings().LinkSameName = item(CkLinkNames).check() == 1;
  setPage(PageA);
}

}  // namespace mapsearch
