#pragma once
// What the map engine, search and routing layers need of the map object (the control surface).
// The control implements this interface; the engine reaches the current map object through
// `Engine::MapObject()` and skips every report when there is none. Everything here runs on the
// control's user-interface thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "mapcontrol/engine/shortstr.h"
#include "platform/draw/dc.h"

class QWidget;

namespace mapengine {

// The control's mouse modes the engine looks at.
enum MapMode : int32_t { MdNormal = 0, MdStreet = 2 };
// The control's coordinate order.
enum CoordOrder : int32_t { CdLonLat = 0, CdLatLon = 1 };

class MapHost {
 public:
  virtual ~MapHost() = default;

  // The control window (opaque to the engine: device contexts for XOR drawing, hit tests, the
  // owner of the dialogs the engine opens).
  virtual void* windowHandle() const = 0;
  virtual int32_t mapMode() const = 0;
  virtual int32_t coords() const = 0;

  // The control's last result line (at most 255 characters); writing fires no event.
  virtual ShortStr result() const = 0;
  virtual void setResult(const ShortStr& text) = 0;

  // Reports to the host. Each does nothing when the host has not assigned the event.
  virtual void doFind(const ShortStr& text) = 0;       // one street search hit
  virtual void doFindPlace(const ShortStr& text) = 0;  // one place, ZIP or telephone row
  virtual void doFindRte(const ShortStr& text) = 0;    // one directions row
  virtual void doFindDir(const ShortStr& text) = 0;    // one turn instruction
  virtual void doStatus(int32_t done, int32_t total) = 0;

  // A modal message box with the confirmation icon and one OK button (through the prompt
  // service, so that a test answers it).
  virtual void showMessage(const ShortStr& text) = 0;

  // Repaints the map at once; a call while a repaint runs does nothing.
  virtual void redraw() = 0;
  // Removes one pending message of the thread's queue and dispatches it; true when there was one.
  virtual bool pumpMessage() = 0;

  // A device context on the control's window surface for drawing outside a paint (XOR rubber
  // bands, the snap circle, the blinking street); what it draws reaches the screen when it goes
  // away. Nothing while the control has no window.
  virtual std::unique_ptr<platform::Dc> windowDc() { return nullptr; }
  // A repeating timer on the user-interface thread: `tick` runs every `ms` milliseconds until
  // the timer is killed; setting an id again replaces its timer.
  virtual void setTimer(int32_t /*id*/, int32_t /*ms*/, std::function<void()> /*tick*/) {}
  virtual void killTimer(int32_t /*id*/) {}
  // A system-modal Yes/No question with the warning icon (through the prompt service); true for Yes.
  virtual bool askYesNo(std::string_view /*text*/, std::string_view /*caption*/) { return false; }
  // A save-file dialog with a filter written "Label (*.a)|*.a"; the chosen path, or nothing when
  // the user cancels.
  virtual std::optional<std::string> askSaveFileName(std::string_view /*filter*/) { return std::nullopt; }

  // The edges of the current view in degrees (the view's edge in map units x 6.4e-5); by default
  // read from the engine's current view.
  virtual double lonLeft() const;
  virtual double lonRight() const;
  virtual double latBottom() const;
  virtual double latTop() const;
  // The Scale property's setter: a value equal to the last one written does nothing; otherwise the
  // view takes the scale (pixels per map unit, within the engine's limits) and the map repaints.
  virtual void setVxScale(double /*scale*/) {}
  // Centres the view on a point in degrees and repaints.
  virtual void gotoPoint(double /*lon*/, double /*lat*/) {}
  // Draws the current view into (left, top, width, height) of a foreign context in the context's
  // own mapping (route map printouts); the view is the same afterwards.
  virtual void directDraw(platform::Dc& /*dc*/, int32_t /*left*/, int32_t /*top*/, int32_t /*width*/,
                          int32_t /*height*/, bool /*clear*/, bool /*keepAspect*/, bool /*mono*/) {}
  // Docks the routing panel into the control's side sizer (nullptr: hides the sizer).
  virtual void dockRoutePanel(QWidget* /*panel*/) {}
  // Bit 0: the route start was chosen on the map ("User Location"); bit 1: the finish.
  virtual int32_t routePickFlags() const { return 0; }
  virtual void setRoutePickFlags(int32_t /*flags*/) {}
};

}  // namespace mapengine
