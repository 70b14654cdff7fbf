// Decoding a full recorder memory and cutting frames from a fast line.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "recorder/framecutter.h"
#include "recorder/logdecode.h"
#include "recorder/sirfprotocol.h"
#include "recorder/ubxprotocol.h"
#include "tools/recsim/groundtruth.h"
#include "tools/recsim/logencoder.h"

namespace {
const std::filesystem::path kOut = std::filesystem::temp_directory_path() / "protocols_bench.tmp";

std::vector<recsim::TruthFix> track(int fixes) {
  recsim::TrackShape shape;
  shape.fixes = fixes;
  return recsim::makeTrack(shape);
}
}  // namespace

// A SiRF unit's 1 MB memory holds some 100,000 fixes.
static void BM_ConvertSirfLog(benchmark::State& state) {
  const auto log = recsim::encodeSirfLog(track(static_cast<int>(state.range(0)))).bytes;
  recorder::CTrackApi api;
  for (auto _ : state) {
    auto r = recorder::ConvertSirfLog(api, log, kOut);
    benchmark::DoNotOptimize(r);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * log.size()));
  std::filesystem::remove(kOut);
}
BENCHMARK(BM_ConvertSirfLog)->Arg(100000)->Unit(benchmark::kMillisecond);

static void BM_ConvertUbxLog(benchmark::State& state) {
  std::vector<uint8_t> log;
  for (const auto& r : recsim::encodeUbxLog(track(static_cast<int>(state.range(0))))) log.insert(log.end(), r.begin(), r.end());
  recorder::CTrackApi api;
  for (auto _ : state) {
    auto r = recorder::ConvertUbxLog(api, log, kOut);
    benchmark::DoNotOptimize(r);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * log.size()));
  std::filesystem::remove(kOut);
}
BENCHMARK(BM_ConvertUbxLog)->Arg(100000)->Unit(benchmark::kMillisecond);

// Log blocks and records as they come off the line, in 64-byte reads.
static void BM_FrameCutter(benchmark::State& state) {
  std::vector<uint8_t> stream;
  std::vector<uint8_t> block(517, 0x55);
  block[0] = recorder::sirf::kLogBlock;
  for (int i = 0; i < 200; ++i) {
    const auto f = recorder::sirf::frame(block);
    stream.insert(stream.end(), f.begin(), f.end());
    const auto u = recorder::ubx::frame(0x21, 0x05, std::vector<uint8_t>(24, static_cast<uint8_t>(i)));
    stream.insert(stream.end(), u.begin(), u.end());
  }
  for (auto _ : state) {
    recorder::FrameCutter cutter;
    size_t frames = 0;
    for (size_t at = 0; at < stream.size(); at += 64) {
      cutter.feed({stream.data() + at, std::min<size_t>(64, stream.size() - at)});
      while (auto f = cutter.next()) frames += f->kind == recorder::CutFrame::Kind::Frame;
    }
    benchmark::DoNotOptimize(frames);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * stream.size()));
}
BENCHMARK(BM_FrameCutter);
