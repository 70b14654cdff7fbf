/*
 * Finds the machine's physical memory and, when it is below the host's minimum, shows a modal
 * warning with the size in it. `CheckMemory` looks at the shared settings first, then asks
 * `PhysicalMemorySize`, which prefers a replaceable source over /proc/meminfo, and passes the
 * result to a `TMemdlg`. The dialog's check box writes to those same settings, so a ticked box
 * silences the next call. The playback is reached through static members of `TBmpAVI`, so the
 * dialog stops it only while its own strip is the animated one.
 */
#include "mapcontrol/control/dialogs/tmemdlg.h"

#include <algorithm>
#include <charconv>
#include <string_view>

#include "mapcontrol/engine/mapconfig.h"
#include "mapcontrol/widgets/controlpictures.h"
#include "mapcontrol/widgets/tbmpavi.h"
#include "mapcontrol/widgets/widgetsupport.h"
#include "platform/core/files.h"

namespace mapcontrol {
namespace {

using platform::ControlKind;
constexpr int kTitleHeight = 18;

}  // namespace

// Goes through the text line by line and answers from the first line that starts with the label:
// "MemTotal: 2048 kB" gives 2048 * 1024 = 2097152. A number without the kB unit is taken as bytes.
int64_t MemTotalOf(std::string_view text) {
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    at = end + 1;
    if (!line.starts_with("MemTotal:")) continue;
    line.remove_prefix(9);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    int64_t kb = 0;
    const auto [next, ec] = std::from_chars(line.data(), line.data() + line.size(), kb);
    // The upper bound is tested before the multiplication below, so kb * 1024 cannot overflow; a
    // missing, negative or too large number counts as unknown.
    if (ec != std::errc() || kb < 0 || kb > INT64_MAX / 1024) return 0;
    std::string_view unit(next, size_t(line.data() + line.size() - next));
    while (!unit.empty() && unit.front() == ' ') unit.remove_prefix(1);
    return unit.starts_with("kB") ? kb * 1024 : kb;
  }
  return 0;
}

std::function<int64_t()>& PhysicalMemorySource() {
  static std::function<int64_t()> source;
  return source;
}

int64_t PhysicalMemorySize() {
  // An empty std::function tests as false, which leads on to the real file.
  if (const auto& source = PhysicalMemorySource()) return source();
  const auto text = platform::readFileText("/proc/meminfo");
  return text ? MemTotalOf(*text) : 0;
}

TMemdlg::TMemdlg(int64_t memory)
    : FormDialog(QStringLiteral("Warning!"), kWidth, kHeight, nullptr, platform::kDialogNoCaption), memory_(memory) {}

TMemdlg::~TMemdlg() {
  // The playback draws on the strip: it ends before the strip goes.
  if (TBmpAVI::animated() == animation_) TBmpAVI::StopFrameThread();
}

void TMemdlg::buildForm() {
  // A second build replaces the strip, so a playback still drawing on the old one has to end
  // before the delete.
  if (animation_ && TBmpAVI::animated() == animation_) TBmpAVI::StopFrameThread();
  delete animation_;
  animation_ = new TBmpAVI(this);
  animation_->setGeometry(4, kTitleHeight + 4, 70, 92);
  animation_->setAVI(globeAnimationStrip());
  animation_->setFrames(kGlobeFrames);
  animation_->setSpeed(100);
  animation_->setCurframe(kGlobeFrames);
  animation_->setEnabled(false);
  animation_->Onmousedown = [this](QWidget*, Qt::MouseButton, Qt::KeyboardModifiers shift, int, int) {
    if (shift & Qt::ShiftModifier) animation_->StartFrameThread();
  };
  animation_->show();
  add(platform::kIdStatic, ControlKind::Static,
      QStringLiteral("A Minimum of 24 MBytes of Physical Memory is recommended !"), QRect(80, 24, 170, 44));
  add(platform::kIdStatic, ControlKind::Static, QStringLiteral("Memory : "), QRect(80, 72, 54, 16));
  add(IdValue, ControlKind::Static, {}, QRect(136, 72, 116, 16));
  add(IdIgnore, ControlKind::CheckBox, QStringLiteral("&Ignore Future Warning."), QRect(80, 94, 170, 17));
  add(IdAcknowledge, ControlKind::PushButton, QStringLiteral("&AKNOWLEDGE"), QRect(2, 124, kWidth - 4, 26));
  // Every click keeps the choice for the module at once.
  addCommand(IdIgnore, [this] { mapengine::mapSettings().IgnoreMemory = item(IdIgnore).check() == 1; });
}

void TMemdlg::fillForm() {
  // Whole division drops the fraction: 25000000 bytes show as 23 Mbytes.
  item(IdValue).setText(QStringLiteral("%1 Mbytes").arg(memory_ / 1048576));
  item(IdIgnore).setCheck(mapengine::mapSettings().IgnoreMemory ? 1 : 0);
}

void TMemdlg::onPaint(platform::Dc& dc, const QRegion&) {
  dc.fillRect({0, 0, kWidth, kTitleHeight}, platform::Brush::solid(syscolours::navy));
  dc.setBackgroundMode(platform::BackgroundMode::Transparent);
  dc.setTextColour(syscolours::white);
  dc.setTextAlign(platform::textalign::Centre | platform::textalign::Top);
  platform::Font f = controlFont();
  f.weight = 700;
  dc.selectFont(f);
  dc.textOut(kWidth / 2, 3, "MEMORY Warning!");
  dc.frameRect({0, 0, kWidth, kHeight}, platform::Brush::solid(syscolours::black));
}

int64_t CheckMemory(int64_t minimum) {
  if (mapengine::mapSettings().IgnoreMemory) return 0;
  const int64_t m = PhysicalMemorySize();
  // A size that could not be read is 0, so it fails this test for a positive minimum and the
  // warning shows 0 Mbytes.
  if (m >= minimum) return m;
  try {
    TMemdlg warning(m);
    warning.runModal();
  } catch (...) {
    // A warning that cannot be shown does not stop the host's call.
  }
  return m;
}

// The limit is applied in 64 bits before the cast: 4294967296 bytes become 2147483647 and do not
// wrap to 0.
int32_t MemoryForHost(int32_t minimum) {
  return int32_t(std::min<int64_t>(CheckMemory(minimum), INT32_MAX));
}

}  // namespace mapcontrol
