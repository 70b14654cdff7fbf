#include "mapcontrol/engine/labels/hint.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "mapcontrol/engine/displayrecord.h"
#include "mapcontrol/engine/draw/renderstate.h"
#include "mapcontrol/engine/engine.h"
#include "mapcontrol/engine/featureclass.h"
#include "mapcontrol/engine/labels/labelstate.h"
#include "mapcontrol/engine/mapfiles.h"
#include "mapcontrol/engine/render/drawrecord.h"
#include "mapcontrol/engine/render/hittest.h"
#include "mapcontrol/engine/render/rendererstate.h"
#include "mapcontrol/engine/streetnames.h"
#include "mapcontrol/engine/textutil.h"
#include "mapcontrol/engine/viewport.h"

namespace mapengine {
namespace {

using platform::Dc;

ShortStr withKind(const ShortStr& name, int32_t code) {
  if (!renderState().options.HintKind) return name;
  return (name + " (" + FeatureKindText(code) + ")").cutTo(80);
}

// The hint of a street record that was hit: its proper-cased name and kind, with its house
// numbers on a second line when it has any.
ShortStr recordHint(const void* record, int32_t code) {
  const RendererState& r = renderer();
  ShortStr name;
  if (code == 17) {
    name = "Rail Line";
  } else {
    const int64_t id = std::llabs(int64_t(r.CurrentGroup));
    const RecordStore& store = engine().records;
    if (id > 0 && id <= store.RecordLastId) {
      name = ExpandName(store.RecordText(int32_t(id)));
      ExpandNameCodes(name);
      name = ProperCase(name);
    }
  }
  ShortStr text = withKind(name, code);
  int32_t from = 0, to = 0;
  if (r.hooks.segmentAddressRange) r.hooks.segmentAddressRange(record, from, to);
  const int32_t low = std::min(from, to), high = std::max(from, to);
  if (low != 0) {
    text = ShortStr(" ") + text + " \r\n " + HouseNumToStr(low);
    if (high != low) text += ShortStr(" - ") + HouseNumToStr(high);
  }
  return text;
}

}  // namespace

ShortStr FeatureKindText(int32_t code) {
  const std::string_view cfcc = CfccOfCode(code);
  // The renderer's own codes, and the codes past the census table, which has no entry for them.
  if (cfcc.empty()) return ShortStr("G") + std::to_string(code);
  return ShortStr(cfcc);
}

ShortStr HintTextAt(Dc& dc, int32_t x, int32_t y) {
  RendererState& r = renderer();
  RenderState& rs = renderState();
  LabelState& L = labelState();
  // A request made while one runs answers nothing, before the user streets' own hit test could
  // upset the running one.
  if (L.hintRunning) return {};
  ForgetPenCache();
  if (r.hooks.userStreetAt) {
    ShortStr name;
    int32_t roadType = 0;
    if (r.hooks.userStreetAt(x, y, name, roadType)) return withKind(name, roadType);
  }
  L.hintRunning = true;

  const TViewRec savedView = CurView();
  const platform::Rop2 rop = dc.rop2();
  const int32_t savedKind = r.fileKind;
  BeginHitTest(x, y);
  r.SolidPen = 0;
  ShortStr text;
  MapFiles& files = mapFiles();
  try {
    bool done = false;
    for (int i = 1; i <= files.count() && !done; ++i) {
      if (files.entry(i).name.at1(1) != 'Y' || !files.SelectMapFile(i)) continue;
      r.fileKind = FkStreet;
      r.ZFile = false;
      r.CurrentGroup = 0;
      const RecordStore& store = engine().records;
      const int32_t last = store.RecordLastId;
      for (int32_t id = 1; id <= last && !done; ++id) {
        const auto* rec = static_cast<const uint8_t*>(store.RecordById(id));
        if (!rec) continue;
        switch (rec[0]) {
          case RkPoint:
          case RkText: continue;
          case RkSeparator:
          case RkBox: r.CurrentGroup = 0; continue;
          case RkNameRef: r.CurrentGroup = reinterpret_cast<const TNameRefRecord*>(rec)->textId; continue;
          default: break;
        }
        rs.HitFound = false;
        r.currentId = id;
        DrawDisplayRecord(dc, rec);
        if (!rs.HitFound) continue;
        text = recordHint(rec, rec[1]);
        // A road ends the search; anything else stands until a road under the point replaces it.
        const int cls = featureClasses().FeatureClass[rec[1]];
        if (cls >= 9 && cls <= 14)
          done = true;
        else
          rs.HitFound = false;
      }
    }
  } catch (...) {
    // A fault in one file ends the search with what was found.
  }
  CurView() = savedView;
  dc.setRop2(rop);
  EndHitTest(dc);
  r.fileKind = savedKind;
  L.hintRunning = false;
  return text;
}

}  // namespace mapengine
