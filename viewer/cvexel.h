#pragma once
// The viewer's hold on one map control (Geodrel40, created by its class id): one member per
// dispatch member the viewer uses, each a call by DISPID, and a sink that hands the control's 15
// events to the host (six of them matter to the viewer; the sink takes the others and lets them
// go). A call the control refuses comes back as a failed Status with the control's own text; the
// wrapper never throws.
#include <QRect>

#include <cstdint>
#include <memory>
#include <string>

#include "platform/comlite/control.h"
#include "platform/core/result.h"
#include "viewer/common/mapextents.h"

class QWidget;

namespace platform {
class Dc;
}

namespace viewer {

// What a host hears from its map control.
class VexelEvents {
 public:
  virtual ~VexelEvents() = default;
  // The control reports a left click (Click) when the button comes up, before MouseUp: where the
  // click is comes from the MouseDown and MouseMove before it.
  virtual void OnClick() {}
  virtual void OnDblClick() {}
  virtual void OnMouseDown(int button, int shift, int x, int y) { (void)button, (void)shift, (void)x, (void)y; }
  // `buttons` are the buttons held (1 left, 2 right, 4 middle).
  virtual void OnMouseMove(int buttons, int shift, int x, int y) { (void)buttons, (void)shift, (void)x, (void)y; }
  virtual void OnMouseUp(int button, int shift, int x, int y) { (void)button, (void)shift, (void)x, (void)y; }
  // `dc` is the HandleTable value of the context the control painted (a platform::Dc).
  virtual void OnPaintAfter(uint32_t dc) { (void)dc; }
  // Every other event of the control; the viewer lets them go.
  virtual void OnOtherEvent(int dispid) { (void)dispid; }
};

class CVexel : public MapExtents {
 public:
  CVexel();
  ~CVexel() override;
  CVexel(const CVexel&) = delete;
  CVexel& operator=(const CVexel&) = delete;

  // Creates the control by its class id inside `parent` at `rect`, named `windowName` with the
  // control id `id`, and connects `events` (may be null). Fails with the reason, leaving no control.
  platform::Status Create(const std::string& windowName, bool visible, const QRect& rect, QWidget* parent, int id,
                          VexelEvents* events);
  bool IsCreated() const;
  int ControlId() const { return id_; }
  const std::string& WindowName() const { return name_; }
  // The control's own window, or null.
  QWidget* ControlWidget() const;
  // Places the control's window (in the parent's coordinates).
  platform::Status Move(const QRect& rect);
  // Releases the control.
  void Destroy();
  // The control's dispatch interface, for a member the wrapper has no function of its own for.
  comlite::Dispatch* dispatch() const { return container_ ? container_->dispatch() : nullptr; }

  platform::Status ExecZipcode();
  platform::Status FindClosest(double longitude, double latitude, double radius);
  platform::Result<double> GetLonLeft();
  platform::Result<double> GetLonRight();
  platform::Result<double> GetLatBottom();
  platform::Result<double> GetLatTop();
  platform::Result<std::string> GetResult();
  platform::Result<double> GetScale();
  platform::Result<int> GetMagnitude();
  platform::Status SetEdgePan(bool on);
  platform::Status SetMapmode(int mode);
  platform::Status SetPath_states(const std::string& path);
  platform::Status SetPath_data1(const std::string& path);
  platform::Status SetPath_data2(const std::string& path);
  platform::Status SetPath_data3(const std::string& path);
  platform::Status Redraw();
  platform::Status DrawScalebar(platform::Dc& dc, int x, int y);
  platform::Status ExecStreet();
  platform::Status ExecPlace();
  platform::Status ExecPhone();
  platform::Status DirectDraw(platform::Dc& dc, int x, int y, int width, int height, bool keepAspect, bool clearWhite,
                              bool monochrome);
  platform::Status ZoomAll();
  platform::Status ZoomIn();
  platform::Status ZoomOut();
  platform::Status ZoomPan(int direction);  // vexel::pan bits
  platform::Status ZoomWindow(double x1, double y1, double x2, double y2);

  // A method by DISPID with plain arguments (the view's zoom commands issue theirs this way).
  platform::Status InvokeMethod(int32_t dispid);

  // MapExtents: the edges of the view in degrees; not a number when the control cannot tell.
  double LonLeft() override;
  double LonRight() override;
  double LatBottom() override;
  double LatTop() override;

 private:
  class EventSink;
  platform::Status call(int32_t dispid, std::vector<comlite::Variant> args, const char* what);
  platform::Status put(int32_t dispid, comlite::Variant value, const char* what);
  platform::Result<comlite::Variant> get(int32_t dispid, comlite::VarType type, const char* what);
  platform::Result<double> getDouble(int32_t dispid, const char* what);

  std::unique_ptr<comlite::ControlContainer> container_;
  comlite::ComPtr<EventSink> sink_;
  std::string name_;
  int id_ = 0;
};

// The text of a failed control call: what was asked, the code and the control's own reason.
std::string describeControlFailure(const char* what, comlite::HResult code);

}  // namespace viewer
