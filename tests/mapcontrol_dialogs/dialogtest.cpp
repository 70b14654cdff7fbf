/*
 * Runs each dialog test on a freshly started engine that points at a temporary folder, with the
 * prompt queue in place before the test body and gone before the engine stops. The fake host
 * paints and logs what a dialog asks it to draw, and the free functions run outside programs and
 * read files back for comparison.
 */
#include "dialogtest.h"

#include <QJsonDocument>
#include <QProcess>

#include <fstream>
#include <iterator>

#include "mapcontrol/engine/mapconfig.h"
#include "platform/draw/dc.h"
#include "platform/gui/beep.h"

namespace dialogtest {

void FakeHost::DirectDraw(platform::Dc& dc, int x, int y, int w, int h, bool clear, bool keepAspect, bool mono) {
  draws.push_back({x, y, w, h, clear, keepAspect, mono});
  if (clear) dc.fillRect({x, y, x + w, y + h}, platform::Brush::solid(platform::colors::white));
  const platform::ColorRef fill = mono ? platform::ColorRef::rgb(128, 128, 128) : platform::ColorRef::rgb(40, 80, 200);
  dc.fillRect({x, y, x + w, y + h}, platform::Brush::solid(fill));
  const platform::Pen old = dc.selectPen(platform::Pen(platform::PenStyle::Solid, 1, platform::colors::black));
  dc.moveTo(x, y);
  dc.lineTo(x + w, y + h);
  // Starts in the last column and aims one past the left edge: for x = 0 and w = 10, from 9 to -1.
  dc.moveTo(x + w - 1, y);
  dc.lineTo(x - 1, y + h);
  dc.selectPen(old);
}

void DialogTest::SetUp() {
  mapengine::Engine& e = mapengine::engine();
  e.stop();
  e.start();
  ASSERT_TRUE(temp.isValid());
  // The slash matters: file names are appended directly.
  mapengine::configState().ConfigDir = temp.path().toStdString() + "/";
  prompts = std::make_unique<widgettest::Prompts>();
  platform::resetBeeps();
}

void DialogTest::TearDown() {
  prompts.reset();
  mapengine::engine().stop();
}

std::string DialogTest::configDir() const { return mapengine::configState().ConfigDir; }

std::string runProgram(const std::string& program, const std::vector<std::string>& args, int* exitCode) {
  QProcess p;
  QStringList list;
  for (const auto& a : args) list << QString::fromStdString(a);
  p.start(QString::fromStdString(program), list);
  // Also false when the program could not be started.
  if (!p.waitForFinished(60000)) {
    ADD_FAILURE() << program << " did not finish";
    return {};
  }
  // A caller that asks for the exit code judges it itself; otherwise non-zero fails the test.
  if (exitCode) *exitCode = p.exitCode();
  else if (p.exitCode() != 0)
    ADD_FAILURE() << program << " failed: " << p.readAllStandardError().toStdString();
  return p.readAllStandardOutput().toStdString();
}

QJsonObject dumpSchemeFile(const std::string& path) {
  const std::string out = runProgram("python3", {CSCM_SCRIPT, "dump", path});
  return QJsonDocument::fromJson(QByteArray::fromStdString(out)).object();
}

std::vector<uint8_t> fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A missing file gives an empty vector.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace dialogtest
