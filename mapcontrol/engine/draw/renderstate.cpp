/*
 * Holds the start values of the shared render state and turns colour codes into colours. The
 * constructor and the start of the Shapes unit both go through reset, and the colour lookups read
 * the state's basic colours or the tables in the map settings.
 */
#include "mapcontrol/engine/draw/renderstate.h"

#include "mapcontrol/engine/draw/lineroutines.h"
#include "mapcontrol/engine/draw/shapes.h"
#include "mapcontrol/engine/engine.h"
#include "mapcontrol/engine/mapconfig.h"

namespace mapengine {
namespace {

// The position in this table is the colour code that ColorOfCode looks up, so the order must not
// change.
constexpr int kRgb[16][3] = {
    {0, 0, 0},     {0, 0, 128},   {0, 128, 0},   {0, 128, 128}, {128, 0, 0},   {128, 0, 128},
    {128, 128, 0}, {192, 192, 192}, {128, 128, 128}, {0, 0, 255}, {0, 255, 0}, {0, 255, 255},
    {255, 0, 0},   {255, 0, 255}, {255, 255, 0}, {255, 255, 255}};

// Works on the state passed in, because the constructor calls it through reset before the object
// is complete.
void buildBasicColorsInto(RenderState& r) {
  for (size_t i = 0; i < 16; ++i) r.BasicColors[i] = platform::ColorRef::rgb(kRgb[i][0], kRgb[i][1], kRgb[i][2]);
  r.PatternColor = r.BasicColors[0];
}

}  // namespace

RenderState::RenderState() { reset(); }

// The two text hooks are not touched and stay connected, while options set by the control are
// lost.
void RenderState::reset() {
  options = RendererOptions{};
  LineMode = LmScreen;
  // Mode and routine describe the same choice and must change together.
  LineRoutine = &ScreenLine;
  LineStyleCode = 0;
  TickSpacing = 6;
  TickHalfLength = 2;
  TickPhase = 0;
  HitX = HitY = 0;
  HitFound = false;
  HitTestMode = false;
  PatternCounter = HighlightCounter = 0;
  PatternDotPen = false;
  PatternLines = 0;
  run.count = 0;
  MapPalette.clear();
  // Clearing this flag is enough to retire the cached transform; its old numbers stay in place.
  transformValid = false;
  MarkX = MarkY = 0;
  CalloutCloseX = CalloutCloseY = 0;
  instance = InstanceTransform{};
  style = StyleSelection{};
  NoteFont = platform::Font{};
  NoteFont.height = -11;
  NoteFont.face = "Arial";
  buildBasicColorsInto(*this);
}

RenderState& renderState() { return engine().render(); }

void ShapesUnitStart(Engine&) {
  TraceLine("I.s");
  TraceLine("I.shp");
  renderState().reset();
  ResetColorTables();
}

void ShapesUnitStop(Engine&) {
  renderState().MapPalette.clear();
  TraceLine("f.shp");
}

void BuildBasicColors() { buildBasicColorsInto(renderState()); }

platform::ColorRef FillColor(int32_t index) {
  const auto& palette = mapSettings().Palette;
  // An index outside the table gives 0, which cannot be told from a stored black.
  if (index >= 0 && index < int32_t(palette.size())) return platform::ColorRef(palette[size_t(index)]);
  return platform::ColorRef(0);
}

platform::ColorRef ColorOfCode(int32_t code) {
  if (code >= 0 && code <= 15) return renderState().BasicColors[size_t(code)];
  // Each range is shifted to start at 0 in its own table: code 20 is fill colour 4, and code 50 is
  // state colour 8.
  if (code >= 16 && code <= 41) return FillColor(code - 16);
  const auto& states = mapSettings().StateColors;
  if (code >= 42 && code < 42 + int32_t(states.size())) return platform::ColorRef(states[size_t(code - 42)]);
  return platform::ColorRef(0);
}

void ShowStatusText(std::string_view text) {
  const auto& hook = renderState().statusTextHook;
  // The hook receives a view into the caller's text, so it must copy what it wants to keep after
  // returning.
  if (hook) hook(text.substr(0, 80));
}

void ShowProgressText(std::string_view text, int32_t a, int32_t b) {
  const auto& hook = renderState().progressTextHook;
  if (hook) hook(text.substr(0, 80), a, b);
}

void LoopTick() {}

void NoteFailure() {}

}  // namespace mapengine
