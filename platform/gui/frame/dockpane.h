#pragma once
// Docking panes. A `DockPane` holds one content widget (a tool bar, a route panel) and moves it,
// with whatever state it has, between a `DockArea` of some host widget and a floating window of
// its own that its owner keeps above itself.
//
// The pane is dragged by its own title strip (floating) or gripper (docked), never by the window
// manager: while the mouse moves, a rubber band shows where it would go; on release a drop policy
// decides. The default policy docks into the first dock target whose edge the band's top-left
// corner lies within 20 pixels of, and floats the pane at the band otherwise; a drag shorter than
// 4 pixels across and down changes nothing. Hosts with rules of their own set a policy.
//
// A `DockArea` is a strip along one side of its host that lays docked panes out in a row (top,
// bottom) or a column (left, right); the host places the area in its layout or by geometry.
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QBoxLayout;
class QLabel;
class QRubberBand;

namespace platform {

class DockPane;

enum class DockSide { Top, Bottom, Left, Right };

class DockArea : public QWidget {
  Q_OBJECT

 public:
  DockArea(DockSide side, QWidget* parent = nullptr);
  DockSide side() const { return side_; }
  // The direction panes run in: horizontal for the top and bottom.
  Qt::Orientation orientation() const;
  std::vector<DockPane*> panes() const;

 private:
  friend class DockPane;
  void insert(DockPane* pane, QWidget* frame, int index);
  void take(DockPane* pane);

  DockSide side_;
  QBoxLayout* layout_ = nullptr;
  std::vector<DockPane*> panes_;
};

class DockPane : public QObject {
  Q_OBJECT

 public:
  enum class State { Hidden, Docked, Floating };

  struct Drop {
    enum class Kind { Stay, Dock, Float } kind = Kind::Stay;
    DockArea* area = nullptr;  // Dock
    QRect rect;                // Float: the floating window's place (global)
  };
  using DropPolicy = std::function<Drop(const DockPane& pane, const QRect& band, const QRect& start)>;

  // The pane takes `content`; `owner` owns the floating window.
  DockPane(const QString& caption, QWidget* content, QWidget* owner);
  ~DockPane() override;

  QWidget* content() const { return content_; }
  QString caption() const { return caption_; }
  State state() const { return state_; }
  // Where the pane is docked (or was docked last).
  DockArea* area() const { return area_; }
  // The direction the content should run in: that of its area, horizontal when floating.
  Qt::Orientation orientation() const;

  void dock(DockArea& area, int index = -1);
  // Floats at a global position; the size is the content's natural size when none is given.
  void floatAt(const QPoint& globalTopLeft, const QSize& size = QSize());
  QWidget* floatingWindow() const { return floating_.data(); }
  QRect floatingGeometry() const;
  // The rectangle of the pane as it is shown (docked frame or floating window), global.
  QRect globalGeometry() const;
  // Hiding keeps the place; showing returns there.
  void setVisible(bool on);
  bool isVisible() const { return state_ != State::Hidden; }

  // Areas the default drop policy may dock into.
  void addDockTarget(DockArea* area);
  const std::vector<QPointer<DockArea>>& dockTargets() const { return targets_; }
  void setDropPolicy(DropPolicy policy) { policy_ = std::move(policy); }
  static Drop defaultDrop(const DockPane& pane, const QRect& band, const QRect& start);

  // The drag, step by step (the title strip and the gripper drive it; a test may too).
  void beginDrag(const QPoint& globalPos);
  void dragTo(const QPoint& globalPos);
  void endDrag(const QPoint& globalPos);
  void cancelDrag();
  bool dragging() const { return dragging_; }
  QRect band() const { return band_; }

 signals:
  void stateChanged(platform::DockPane::State state);

 private:
  QWidget* makeDockedFrame();
  QWidget* makeFloatingWindow();
  void setState(State s);
  void detach();

  QString caption_;
  QPointer<QWidget> content_;
  QPointer<QWidget> owner_;
  QPointer<QWidget> docked_;    // gripper + content while docked
  QPointer<QWidget> floating_;  // title strip + content while floating
  QPointer<DockArea> area_;
  State state_ = State::Hidden;
  State shownState_ = State::Hidden;  // what showing again returns to
  QRect lastFloating_;
  std::vector<QPointer<DockArea>> targets_;
  DropPolicy policy_;
  bool dragging_ = false;
  QPoint grab_;
  QRect start_;
  QRect band_;
  std::unique_ptr<QRubberBand> rubber_;
};

}  // namespace platform
