#pragma once
// The routing window's directions panel (`RoutePanel`): two status lines, the 10-section header,
// the directions list, and a bottom strip with an info line and a progress strip. This is what
// docks: the routing window (routedlg.h) moves it into the map's side area and back without
// losing its rows. The rows are drawn as the directions list draws them (directionslist.h).
#include <QWidget>

#include <array>
#include <string>
#include <vector>

class QLabel;
class QListWidget;
class QProgressBar;
class QFrame;

namespace platform {
class HeaderBar;
}  // namespace platform

namespace mapsearch {

class RoutePanel : public QWidget {
  Q_OBJECT

 public:
  explicit RoutePanel(QWidget* parent = nullptr);

  QLabel* status1() const { return status1_; }
  QLabel* status2() const { return status2_; }
  platform::HeaderBar* header() const { return header_; }
  QListWidget* list() const { return list_; }
  QLabel* info() const { return info_; }
  QProgressBar* progress() const { return progress_; }

  // Heights of the top and bottom strips; the info line shows or hides.
  void setStrips(int top, int bottom, bool infoShown);
  int topStrip() const;
  int bottomStrip() const;
  void setBevel(bool on);
  // Column widths as the list draws them.
  void setColumns(const std::array<int, 10>& widths, bool km);
  const std::array<int, 10>& columns() const { return widths_; }
  // The width of a row: its shown columns side by side.
  int rowWidth() const;

  int rowCount() const;
  std::string row(int i) const;
  std::vector<std::string> rows() const;
  void clearRows();
  void addRow(const std::string& row);
  int rowHeight(int i) const;

 private:
  QFrame* frame_ = nullptr;
  QWidget* top_ = nullptr;
  QLabel* status1_ = nullptr;
  QLabel* status2_ = nullptr;
  platform::HeaderBar* header_ = nullptr;
  QListWidget* list_ = nullptr;
  QWidget* bottom_ = nullptr;
  QLabel* info_ = nullptr;
  QProgressBar* progress_ = nullptr;
  std::array<int, 10> widths_{};
};

}  // namespace mapsearch
