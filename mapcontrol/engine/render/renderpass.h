#pragma once
// The render pass: `DrawMap` draws the display records of every loaded map file on one device
// context for the current view, in layer order, with the per-scale class rules; then the cased
// lines, the route, the records put aside during the layer loop and the label passes. The
// control calls it for the screen paint, for saving the view to a bitmap and for drawing into a
// foreign context (printer, PDF), with the renderer options (`renderState().options`) and the
// renderer settings (`renderer().settings`) set.
#include <cstdint>
#include <vector>

#include "mapcontrol/engine/mapfiles.h"
#include "mapcontrol/engine/shortstr.h"
#include "platform/draw/dc.h"

namespace mapengine {

// One full pass. mode 0 for the screen paint and bitmaps, 1 for drawing into a foreign context;
// the mode only goes into the print trace.
void DrawMap(platform::Dc& dc, int16_t mode);

// The drawing priority of a map file (lower is drawn earlier).
int32_t LayerPriority(const TMapFileRec& file);
// The drawing order of the loaded files (1-based indexes): position 1 stays, the others are
// ordered by an exchange sort of their priorities.
std::vector<int> DrawingOrder();
// The kind of a map file by the first letter of its name.
int32_t FileKindOf(const ShortStr& name);

// The pass's view set-up: the view's Right and Top, the screen transform, the rotation flag of
// the map files' view test, the scale flags and the tick spacing; then SetupClassStyles once.
void PrepareDraw();
// The rotation of the options as the map files' view test needs it (the view loader calls this
// before it loads the files of a turned view).
void NoteMapRotation();

// Draws every record of a map file (1-based index); nothing while MAIN is off.
void DrawFileRecords(platform::Dc& dc, int file);
// Draws the record of an id of the selected file (group records set the name group); the next id.
int32_t DrawRecordAt(platform::Dc& dc, int32_t id);
// Puts a record aside until the layers are drawn; false when 1000 are held.
bool DeferRecord(const void* record);
void DrawDeferredRecords(platform::Dc& dc);

// The five label fonts at `factor` times their sizes.
void SetupLabelFonts(double factor);
// Progress to the current map object (nothing without one).
void ReportProgress(int32_t done);
// Adds the state of a street file ('Y') to StatesList.
void AddFileState(int file);
// The thirteen fixed geographic names, through the label writer.
void DrawFixedNames(platform::Dc& dc);

}  // namespace mapengine
