#pragma once
// Identification of the map object under a point. The hit test is a drawing pass: every candidate
// object is drawn in the renderer's hit-test mode and counts as hit when one of its drawn segments
// passes within the hit tolerance of the point; the object found is drawn once more with the
// highlight line routine. The renderer supplies those two through `QueryRenderer`; the query
// walks the files and records, keeps the names passed, and fills the texts of the "Attributes of
// Selected Object" dialog (`TQueryTexts`), which it hands to the dialog hook.
#include <cstdint>
#include <functional>

#include "mapcontrol/engine/real6.h"
#include "mapcontrol/engine/shortstr.h"

namespace mapsearch {

using mapengine::MapUnit;
using mapengine::ShortStr;

// The texts of the dialog's controls.
struct TQueryTexts {
  // "Details": number range, name, second name (shown only when there is one), place, county,
  // state list, ZIP.
  ShortStr lb2 = "N/A", lb1 = "N/A", lb6 = "N/A", lb4 = "N/A", lb5 = "N/A", lb7, lb3 = "N/A";
  bool lb6Visible = true;
  // "Other Attributes": feature class, first and last point, name id, raw codes.
  ShortStr label5, lbfx, lbfy, lbtx, lbty, label7, label13, label14, label15;
};

// What the query needs of the renderer. Each is called on the UI thread inside QueryObjectAt.
struct QueryRenderer {
  // Enters the hit-test mode for the point (lon, lat) on the map window: the hit point in screen
  // coordinates, the hit-test line routine, an empty hit flag. false: no window, no query.
  std::function<bool(double lon, double lat)> begin;
  // Draws one record of the selected map file in hit-test mode; true when it was hit.
  std::function<bool(const void* record)> hit;
  // Draws the record with the highlight line routine (marked until the next repaint).
  std::function<void(const void* record)> highlight;
  // Leaves the hit-test mode (pen cache released, normal line routine).
  std::function<void()> end;
};

struct QueryState {
  QueryRenderer renderer;
  // Shows the dialog modally with the texts (the control's form); unset, nothing is shown.
  std::function<void(const TQueryTexts&)> show;
  const void* QueryHitObject = nullptr;  // the last hit, until the next query
  int32_t QueryNameId = 0;
  int hitFile = 0;        // slot of the file of the hit
  ShortStr StatesList;    // state code of the file of the hit
};

QueryState& queryState();

// A hit test without a window: a line record is hit when one of its segments passes within
// `tolerance` map units of the point, a point record when it lies that near. For hosts that draw
// nothing (the command-line tool) until the renderer's own hit-test pass is installed.
QueryRenderer GeometricQueryRenderer(double tolerance);

// The object query: hit test, then the dialog when something was hit.
void QueryObjectAt(double lon, double lat);
// Walks the records of the selected file (slot `fileIndex`) and tests each drawable object with
// `hit`; the first hit is returned (nullptr when none), with the name id passed before it.
const void* QueryScanFile(const std::function<bool(const void*)>& hit, int32_t& nameId);
// The dialog's texts for a hit record (the file of the hit selected, the names of the scan set).
TQueryTexts QueryTexts(const void* record, int32_t nameId, const ShortStr& statesList);
// A ZIP code as text: five digits, or ZIP+4 ("12345-6789") for a longer number.
ShortStr ZipText(int32_t n);

}  // namespace mapsearch
