#pragma once
// TTbar: the map object's tool bar (caption "Toolbar"). A title strip with the anchor and close
// buttons over a button strip: the grip, the zoom, search, print and route buttons, the help
// button, the scale list ("Magnitude", miles or kilometres per screen inch) and the panel that
// shows the position under the mouse.
//
// It is hidden, docked (a child window along the top of the map, without its title strip) or
// floating (a borderless tool window owned by the map's window, above it). Dragging by the grip or
// the title strip shows a rubber-band window; on release a floating bar dropped within 20 pixels
// of the map's top docks, anything else floats at the band. Switching a docked bar to floating
// posts the map object's re-create message, which makes a fresh bar at the same place; the new
// bar takes its state from the map object's `Toolbarmode`.
//
// Nothing here polls: the bar works from mouse, paint and posted messages only.
#include <QComboBox>
#include <QPointer>
#include <QRect>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "mapcontrol/control/mapobject/mapservices.h"
#include "mapcontrol/control/mapobject/tvxobject.h"
#include "platform/gui/window.h"

class QMenu;
class QRubberBand;
class QLabel;

namespace mapcontrol {

class Tspdbtn;
class TDPanel;
class TDcPanel;

// The owner-drawn scale list: each entry "<number>:mi"; the unit drawn is "km" while the engine's
// distance unit is kilometres.
class TScaleList : public QComboBox {
 public:
  explicit TScaleList(QWidget* parent);
  // The text drawn after the number ("mi" or "km").
  static std::string unitText();

 protected:
  void paintEvent(QPaintEvent* e) override;
};

class TTbar : public platform::Window {
 public:
  enum class Place { Hidden, Docked, Floating };

  // Made by the map object (its owner and map); takes its state from the owner's Toolbarmode.
  explicit TTbar(TVxObject& owner);
  ~TTbar() override;

  // --- what the map object calls
  // The position under the mouse (client pixels of the map) in the given coordinate order.
  void ShowPosition(int32_t x, int32_t y, int32_t order);
  // Docks the bar along the top of the map (Toolbarmode TbFix).
  void Dock();
  // A docked bar at the map's top-left corner follows the map's width.
  void StretchDocked();
  // The flat look of the title strip's two buttons (engine option 135, Shift+press).
  void SetFlatButtons(bool on);
  bool FlatButtons() const { return flat_; }
  // Applies a Toolbarmode (0 hide, 1 docked, 2 floating); the same place again does nothing.
  void applyMode(Ttbmode mode);

  // --- state, for the map object and tests
  TVxObject& map() const { return *map_; }
  Place place() const;
  bool docked() const { return !isWindow(); }
  bool closedFlag() const { return closed_; }
  QWidget* titleStrip() const { return title_; }
  QWidget* buttonStrip() const { return strip_; }
  TDPanel* grip() const { return grip_; }
  // A command button by its name ("Asp1", "AltspG", "spdhelp", the title strip's "Anchor" and
  // "Close"); null for another name.
  Tspdbtn* button(const std::string& name) const;
  TScaleList* scaleList() const { return scales_; }
  QLabel* positionPanel() const { return position_; }
  QString positionText() const;
  QMenu* popupMenu() const { return menu_.get(); }
  // Sets the menu's items as they are offered now.
  void prepareMenu();
  // Opens the menu at a global point through the prompt service.
  void openMenu(const QPoint& global);
  // Runs the command of a button tag (1 to 14), as its click does.
  void runCommand(int tag);
  // A click on the position panel: the next coordinate notation, shown for (200, 200).
  void cycleNotation();
  // Chooses entry `index` of the scale list, as the user does.
  void chooseScale(int index);

  // The drag by the grip or the title strip, step by step (the mouse drives it; so may a test).
  void beginDrag(const QPoint& global, bool shift);
  void dragTo(const QPoint& global);
  void endDrag(const QPoint& global);
  bool dragging() const { return dragging_; }
  QRect band() const { return band_; }
  QRubberBand* rubberBand() const { return rubber_.get(); }

  // The width a floating bar takes: through the help button, the scale list's panel and the
  // position panel.
  int floatingWidth() const;
  static constexpr int kTitleHeight = 16;
  static constexpr int kStripHeight = 23;
  static constexpr int kPositionWidth = 130;

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;
  void onSize(const QSize& size) override;
  void closeEvent(QCloseEvent* e) override;
  void changeEvent(QEvent* e) override;

 private:
  void build();
  void fillScales();
  void layoutStrip();
  void undockAt(QRect rect);
  void dropAt(QRect rect);
  void buttonClicked(int tag);

  QPointer<TVxObject> map_;
  bool flat_ = true;
  bool closed_ = false;
  bool filling_ = false;
  bool leaving_ = false;
  QWidget* title_ = nullptr;
  QWidget* strip_ = nullptr;
  TDPanel* grip_ = nullptr;
  std::vector<TDcPanel*> groups_;
  std::vector<std::pair<std::string, Tspdbtn*>> buttons_;
  Tspdbtn* anchor_ = nullptr;
  Tspdbtn* close_ = nullptr;
  Tspdbtn* help_ = nullptr;
  QWidget* scalePanel_ = nullptr;
  TScaleList* scales_ = nullptr;
  QLabel* position_ = nullptr;
  std::unique_ptr<QMenu> menu_;
  // The drag: the start rectangle and grab point (global), the band shown now.
  bool dragging_ = false;
  QRect start_, band_;
  QPoint grab_;
  std::unique_ptr<QRubberBand> rubber_;
};

// The map object's hook: a tool bar for `owner`.
std::unique_ptr<MapToolbar> MakeToolbar(TVxObject& owner);

// The text of the position panel for an unrotated map pixel in the engine's notation now.
std::string PositionText(int32_t x, int32_t y, int32_t order);

}  // namespace mapcontrol
