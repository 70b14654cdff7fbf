#pragma once
// What the search and routing forms share: the control classes their templates name (the
// platform's header and masked edit, the control's numeric edit, picture buttons, colour box,
// side sizer and speed button), text between the engine's short strings and the widgets, the
// striped rows of their lists, the zoom lists, the choices they remember in the configuration,
// the hourglass, and a search that lets the window's events through between steps.
#include <QString>

#include <string>
#include <string_view>
#include <vector>

#include "mapcontrol/engine/shortstr.h"
#include "platform/core/textfields.h"
#include "platform/draw/dc.h"
#include "platform/gui/dialog.h"
#include "platform/gui/ownerdraw.h"

namespace mapsearch {

using mapengine::ShortStr;

// Registers every control class the forms' templates name (once).
void ensureFormControls();

// A form's template laid out in pixels (as the forms were drawn) and kept in dialog units of the
// control's dialog font ("MS Sans Serif", 8 points).
class FormLayout {
 public:
  FormLayout(int resourceId, const QString& caption, int width, int height, uint32_t style = platform::kDialogNone);
  FormLayout& add(int id, platform::ControlKind kind, const QString& text, int x, int y, int w, int h,
                  uint32_t style = platform::kStyleNone);
  FormLayout& label(const QString& text, int x, int y, int w, int h, uint32_t style = platform::kStyleNone) {
    return add(platform::kIdStatic, platform::ControlKind::Static, text, x, y, w, h, style);
  }
  const platform::DialogTemplate& done() const { return t_; }

 private:
  platform::DialogTemplate t_;
  platform::DialogUnits units_;  // of the template's font (t_ comes first)
};

// The engine's texts are single-byte characters of the map data; widgets hold Latin-1 text.
QString qs(std::string_view s);
QString qs(const ShortStr& s);
ShortStr ss(const QString& s);
std::string str(const QString& s);
using platform::splitFields;

// The light yellow of every other row of the search lists ($A2FFFF).
inline constexpr platform::ColorRef kRowStripe = platform::ColorRef(0xA2FFFF);

// The widget behind a dialog control of a registered class (nullptr when it is another kind).
template <typename T>
T* widgetOf(const platform::Dialog& d, int id) {
  return dynamic_cast<T*>(d.item(id).widget());
}

// Fills a list or combo box with the items and selects `index` (clamped to the items).
void fillChoices(platform::DialogItem item, const std::vector<const char*>& items, int index);
// The selected item of a zoom or radius list as a number (0 when none or not a number).
double choiceValue(const platform::DialogItem& item);

// The remembered two list choices of the search dialogs (configuration key ZMARD=):
// 1 Find Street, 2 ZIP code, 3 area code, 4 place, 5 go to coordinate, 6 closest street.
enum RememberedDialog { RdStreet = 1, RdZip = 2, RdPhone = 3, RdPlace = 4, RdGoto = 5, RdClosest = 6 };
int rememberedChoice(RememberedDialog dialog, int which);
void rememberChoice(RememberedDialog dialog, int which, int index);

// The hourglass for a scope.
class BusyCursor {
 public:
  BusyCursor();
  ~BusyCursor();
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;
};

// Lets the window's pending events through (a search between two steps, so that "&Cancel" is
// heard). The caller holds a busy mark so that nothing the events start runs a second search.
void letEventsThrough();

// Centres a top-level form horizontally on the screen (keeping its height where it is, or the
// screen's middle when `vertically`).
void centreOnScreen(QWidget* form, bool vertically);

// The system's selection colours of list rows.
inline constexpr platform::ColorRef kHighlight = platform::ColorRef::rgb(0, 0, 128);
inline constexpr platform::ColorRef kHighlightText = platform::ColorRef::rgb(255, 255, 255);

platform::Rect rectOf(const QRect& r);
// Fills a list row (the selection colours when selected, else `colour`), sets the text colour to
// match and the background mode to transparent.
void paintRowBackground(platform::Dc& dc, const platform::DrawItemInfo& info, platform::ColorRef colour);

// Draws `text` in a cell, left-aligned at x, cut to the cell's width (transparent background).
void cellText(platform::Dc& dc, int x, int y, int width, std::string_view text);
// A vertical rule at x over the row.
void columnRule(platform::Dc& dc, int x, int top, int bottom, platform::ColorRef colour);

}  // namespace mapsearch
