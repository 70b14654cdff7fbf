#include "downloadharness.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "platform/core/calendar.h"
#include "platform/core/files.h"
#include "tests/support/programapp.h"
#include "tests/support/testfiles.h"

namespace dltest {

QApplication& guiApp() { return testsupport::programApp(); }

bool pumpUntil(const std::function<bool()>& done, int realMs) { return testsupport::pumpUntil(done, realMs); }

SimPort::SimPort(const recsim::UnitConfig& config, int fixes, int stepSeconds) {
  recsim::TrackShape shape;
  shape.fixes = fixes;
  shape.stepSeconds = stepSeconds;
  truth_ = recsim::makeTrack(shape);
  runner_ = std::make_unique<recsim::PtyRunner>(config, truth_);
  ok_ = runner_->start();
}

SimPort::~SimPort() { runner_->stop(); }

void mapPorts(const std::vector<std::pair<int, std::string>>& ports) {
  std::string value;
  for (const auto& [number, path] : ports) {
    if (!value.empty()) value += ';';
    value += "COM" + std::to_string(number) + "=" + path;
  }
  ::setenv("PLATFORM_COM_PORTS", value.c_str(), 1);
}

std::unique_ptr<SimPort> unitOnCom3(const recsim::UnitConfig& config, int fixes) {
  auto unit = std::make_unique<SimPort>(config, fixes);
  EXPECT_TRUE(unit->ok());
  mapPorts({{3, unit->path()}});
  return unit;
}

std::string hexBytes(const std::vector<uint8_t>& bytes) {
  std::string s;
  char buf[4];
  for (uint8_t x : bytes) {
    std::snprintf(buf, sizeof buf, "%02X ", x);
    s += buf;
  }
  return s;
}

std::filesystem::path freshFolder(const std::string& name) { return testsupport::scratchDir("Quorix", name); }

std::vector<recorder::TrackPointRecord> readPointFile(const std::filesystem::path& path) {
  std::vector<recorder::TrackPointRecord> out;
  auto bytes = platform::readFileBytes(path);
  if (!bytes.ok()) return out;
  const auto& b = bytes.value();
  for (std::size_t i = 0; i + 64 <= b.size(); i += 64) out.push_back(recorder::recordFromBytes(b.data() + i));
  return out;
}

std::string compareWithTruth(const std::vector<recorder::TrackPointRecord>& records,
                             const std::vector<recsim::TruthFix>& truth, double metres) {
  if (records.size() != truth.size()) {
    return "records " + std::to_string(records.size()) + ", fixes " + std::to_string(truth.size());
  }
  for (std::size_t i = 0; i < records.size(); ++i) {
    const auto& r = records[i];
    const auto& t = truth[i];
    const double lat = recorder::ddmmToDegrees(r.latitude);
    const double lon = recorder::ddmmToDegrees(r.longitude);
    const double dy = (lat - t.latitude) * 111320.0;
    const double dx = (lon - t.longitude) * 111320.0 * std::cos(t.latitude * M_PI / 180);
    const double off = std::hypot(dx, dy);
    const platform::CivilTime ct = platform::civilFromSeconds(t.utcSeconds);
    const double time = ct.hour * 10000 + ct.minute * 100 + ct.second;
    if (!(off <= metres) || r.time != time || recorder::yearFromByte(r.year) != ct.date.year ||
        r.month != ct.date.month || r.day != ct.date.day) {
      return "record " + std::to_string(i) + ": " + std::to_string(off) + " m off, time " + std::to_string(r.time) +
             " vs " + std::to_string(time) + ", date " + std::to_string(recorder::yearFromByte(r.year)) + "-" +
             std::to_string(r.month) + "-" + std::to_string(r.day);
    }
  }
  return {};
}

int runProgram(const std::vector<std::string>& argv, const std::filesystem::path& input, std::string& output) {
  QProcess p;
  QStringList args;
  for (std::size_t i = 1; i < argv.size(); ++i) args << QString::fromStdString(argv[i]);
  if (!input.empty()) p.setStandardInputFile(QString::fromStdString(input.string()));
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(QString::fromStdString(argv[0]), args);
  if (!p.waitForStarted(10000)) return -1;
  p.waitForFinished(120000);
  output = p.readAll().toStdString();
  return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

std::string captureLines(const std::filesystem::path& prefix, const std::string& side) {
  std::ifstream in(prefix.string() + ".log");
  std::string line, out;
  const std::string tag = " " + side + " ";
  while (std::getline(in, line)) {
    if (line.find(tag) != std::string::npos) out += line + "\n";
  }
  return out;
}

}  // namespace dltest
