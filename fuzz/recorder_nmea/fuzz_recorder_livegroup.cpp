// The track store's live-reader group work and XML sample import on arbitrary text: lines of the
// input form a sentence group, the whole input a sample document.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "recorder/ctrackapi.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  static recorder::CTrackApi* api = [] {
    auto* a = new recorder::CTrackApi;
    a->ResetLivePoints();
    return a;
  }();
  if (api->GetPointCount(1) > 100000) api->ResetLivePoints();

  std::vector<std::string> group;
  size_t from = 0;
  while (from <= text.size() && group.size() < 8) {
    const size_t nl = text.find('\n', from);
    group.push_back(text.substr(from, nl == std::string::npos ? std::string::npos : nl - from));
    if (nl == std::string::npos) break;
    from = nl + 1;
  }
  api->ProcessLiveGpsGroup(group);

  recorder::TrackPointRecord record{};
  api->ImportSampleXml(text, &record);
  api->FindXmlTag(text, "sample");
  char out[32];
  api->GetXmlElementText(text, "sample", 1, "u_time", out, sizeof out);
  return 0;
}
