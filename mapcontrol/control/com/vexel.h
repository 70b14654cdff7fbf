#pragma once
// Vexel: the street-map control a host creates by class id ("Geodrel40.Vexel"). A thin layer
// between comlite and the map object: every instance owns one map object (`Tvxmap`), made hidden
// at creation and shown in the host's widget on activation; every IVexel member converts its
// arguments and calls the map object; the map object's events become calls of the host's
// IVexelEvents sink, synchronously, from inside the operation that raises them.
//
// Handles: device contexts, bitmaps, cursors, windows and the palette travel as comlite
// HandleTable values. A device context handed to an event is valid only during that event.
//
// "FREEALL" destroys the map object: the control is then released, every later member fails with
// E_UNEXPECTED and error information, and no event is fired.
#include <QPointer>

#include <cstdint>
#include <memory>
#include <vector>

#include "mapcontrol/control/mapobject/tvxmap.h"
#include "platform/comlite/control.h"
#include "platform/comlite/fontobject.h"
#include "platform/comlite/handletable.h"
#include "platform/comlite/membertable.h"

namespace vexel {

class Vexel final : public comlite::ControlObject<Vexel> {
 public:
  Vexel();
  ~Vexel() override;

  static const comlite::Guid& eventInterface();
  static const comlite::InterfaceDesc& eventDescription();
  static const comlite::DispatchTable<Vexel>& table();
  QWidget* makeWidget(QWidget* parent);
  std::vector<comlite::Guid> pageIds() const;

  comlite::HResult setClientSite(comlite::ClientSite* site) noexcept override;
  comlite::HResult activate(QWidget* parent, const QRect& rect) noexcept override;
  // Takes the map object out of the host's widget; the control stays usable by its interface.
  comlite::HResult close() noexcept override;
  // Member calls: the thread check, then the released check, then the table.
  comlite::HResult invoke(comlite::DispId id, uint16_t kind, std::vector<comlite::Variant>& args,
                          comlite::Variant* result, uint32_t* argError) noexcept override;

  // The map object; fails with E_UNEXPECTED once FREEALL released it.
  mapcontrol::Tvxmap& map();
  bool released() const { return !map_; }
  // "FREEALL": the map object goes (at once, or when the operation that is running returns).
  void freeAll();

  // Properties the control keeps beside the map object.
  uint32_t oleColor() const { return oleColor_; }
  void setOleColor(uint32_t value);
  int32_t customCursor() const { return customCursor_; }
  void setCustomCursor(int32_t value);
  bool visible() const { return visible_; }
  void setVisible(bool v);
  comlite::ComPtr<comlite::FontObject> font();
  void setFont(comlite::Dispatch* font);
  uint32_t windowHandle();
  uint32_t paletteHandle();

  // Counts the member calls running on this control (FREEALL inside one waits for it to end).
  struct CallScope {
    explicit CallScope(Vexel& v) : v_(v) { ++v_.calls_; }
    ~CallScope() { --v_.calls_; }
    Vexel& v_;
  };

 private:
  void wireEvents();
  void fireEvent(comlite::DispId id, std::vector<comlite::Variant> args = {});
  void applyFont();

  QPointer<mapcontrol::Tvxmap> map_;
  int calls_ = 0;
  int events_ = 0;
  uint32_t oleColor_ = 0xAFFFFF;
  int32_t customCursor_ = 0;
  intptr_t cursorHandle_ = 0;  // the map object's handle of the host's cursor
  bool visible_ = true;
  comlite::ComPtr<comlite::FontObject> font_;
};

// The colour of an OLE_COLOR value: 0x00BBGGRR as it is, 0x800000nn the system colour nn;
// false for any other form.
bool resolveOleColor(uint32_t value, uint32_t& colorRef);

// The handle value of a window (made once per window, for as long as it lives); a value a host
// gave for its window is remembered, so that it reads back what it wrote.
uint32_t windowValue(QWidget* w);
void rememberWindowValue(QWidget* w, uint32_t value);

// The toolbox picture (resource 401): 16 by 16 pixels of the 16 standard colours, 0x00RRGGBB.
std::vector<uint32_t> toolboxPicture();

}  // namespace vexel
