#pragma once
// A stable text form of display records, one line per record: what `mapbuild dump` prints and
// what the tests compare. The line helpers are shared with the stream writer's record model.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace mapengine {

class RecordStore;

namespace vjkdump {

std::string quoted(std::string_view s);
std::string hex(std::span<const uint8_t> bytes);

std::string pointLine(int32_t id, int code, int32_t x, int32_t y, std::span<const uint8_t> data, int32_t start,
                      int span, int flags);
std::string segmentLine(int32_t id, bool withAddress, int code, int32_t x, int32_t y, int32_t dx, int32_t dy,
                        int32_t start, int span, int flags);
std::string shortSegmentLine(int32_t id, int code, int32_t x, int32_t y, int dx, int dy, int32_t start, int span,
                             int flags);
std::string separatorLine(int32_t id);
std::string placeLine(int32_t id, int code, int32_t x, int32_t y, int32_t a, int32_t b, int32_t c,
                      std::string_view text);
std::string textLine(int32_t id, std::string_view text);
std::string nameRefLine(int32_t id, int32_t textId);
std::string boxLine(int32_t id, int style, int count, std::span<const uint8_t> tag, const int32_t v[4]);
std::string valuesLine(int32_t id, std::span<const int32_t> values);
std::string polylineLine(int32_t id, int type, int code, int count, int32_t start, int32_t span, int flags,
                         int32_t x, int32_t y, std::span<const uint8_t> steps);
std::string labelLine(int32_t id, int code, int labelCode, int32_t x, int32_t y, std::string_view text);

// The line of one record (its kind read from its first byte).
std::string recordLine(int32_t id, const void* record);
// Lines of records first..last of the store (missing ids are skipped).
std::vector<std::string> recordLines(const RecordStore& store, int32_t first, int32_t last);

}  // namespace vjkdump
}  // namespace mapengine
