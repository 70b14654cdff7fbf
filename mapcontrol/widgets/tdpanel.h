#pragma once
// TDPanel: the grip of the tool bar, an 8-pixel strip with two raised grip bars across the
// short side (vertical bars when the panel is wider than high, horizontal ones otherwise).
// Its client area leaves the grip out. The tool bar handles the grip's mouse events itself.
#include "mapcontrol/widgets/widgetsupport.h"
#include "platform/gui/window.h"

namespace mapcontrol {

enum class TBevel { bvNone, bvLowered, bvRaised };

class TDPanel : public platform::Window {
 public:
  explicit TDPanel(QWidget* parent = nullptr);
  ~TDPanel() override;

  TBevel BevelOuter() const { return bevel_; }
  void setBevelOuter(TBevel bevel);
  // (8, 0, width, height) when wider than high, else (0, 8, width, height).
  platform::Rect ClientRect() const;
  // The form the panel sits on.
  QWidget* Form() const { return window(); }

 protected:
  void onPaint(platform::Dc& dc, const QRegion& region) override;
  void onSize(const QSize& size) override;

 private:
  TBevel bevel_ = TBevel::bvRaised;
};

}  // namespace mapcontrol
