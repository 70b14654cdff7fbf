#pragma once
// The renderer's unit start and stop with its label part, and the entry points that the
// view-driven loader uses around a load: the label counts reset before it, the shields and place
// labels drawn after it, and one just-loaded file drawn at once.
#include <cstdint>

#include "platform/draw/dc.h"

namespace mapengine {

class Engine;

// Unit "Render": the renderer's state and feature classes, the landmark icon strip and its mask
// (a strip that cannot be made counts one error and leaves the map without icons), the empty
// label lists, and the label routines plugged into the render pass's and the loader's call points.
void RendererStart(Engine& e);
void RendererStop(Engine& e);

// Plugs the label, shield and furniture routines into the render pass's call points and the
// loader's label queues (RendererStart does it; a test that replaced one puts them back).
void InstallLabelHooks();

// Empties the shield list and the drawn-name set.
void ResetLabelCounts();
// Draws the route shields, then the place labels; without a context (a load that draws nothing)
// the queued ones are dropped.
void DrawLoadLabels(platform::Dc* dc);
// Draws the records of one loaded map file (1-based) at once, without its labels' passes.
void DrawLoadedFile(platform::Dc& dc, int file);

}  // namespace mapengine
