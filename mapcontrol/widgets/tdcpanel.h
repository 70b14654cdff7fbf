#pragma once
// TDcPanel: a plain group panel of the tool bar. With `Edge` edright it draws a two-line
// separator (grey, then white) along its right edge; after every paint it hands the device
// context of that paint to `Onpaint`, so the owner can draw on the panel.
#include <functional>

#include "mapcontrol/widgets/widgetsupport.h"
#include "platform/gui/window.h"

namespace mapcontrol {

enum class Tedge { edTop, edbot, edright, edleft };

class TDcPanel : public platform::Window {
 public:
  explicit TDcPanel(QWidget* parent = nullptr);
  ~TDcPanel() override;

  Tedge Edge() const { return edge_; }
  void setEdge(Tedge edge);
  platform::ColorRef Color() const { return colour_; }
  void setColor(platform::ColorRef c);

  std::function<void(QWidget* sender, platform::Dc& dc)> Onpaint;

 protected:
  void onPaint(platform::Dc& dc, const QRegion& region) override;

 private:
  Tedge edge_ = Tedge::edright;
  platform::ColorRef colour_ = syscolours::btnFace;
};

}  // namespace mapcontrol
