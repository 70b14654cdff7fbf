#pragma once
// The builder's writer of binary overlay files (.OVR): every object kind, groups nested to any
// depth, file groups and kind-9 instances of them, and raw bytes for damaged files. It writes the
// layout byte by byte from its own description, apart from the engine's reader, so tests of the
// reader compare against what was asked for rather than against the reader's own idea.
//
// `mapbuild ovr SPEC OUT.OVR` writes the file a text description asks for, one record a line
// ('#' starts a comment; coordinates in map units; texts in double quotes):
//   line|rect|circle|arc STYLE WIDTH X1 Y1 X2 Y2     kinds 1, 2, 3 (centre, corner), 7 (centre, point)
//   shape KIND STYLE WIDTH X1 Y1 X2 Y2               any kind 1..7 (4 and 5 draw nothing)
//   curve STYLE WIDTH X1 Y1 X2 Y2 X3 Y3              kind 6, through its middle point
//   text STYLE WIDTH X Y SIZE ANGLE "TEXT" [len=N]   kind 8 (len: the length byte written)
//   instance OX OY SX SY GROUP                       kind 9: file group GROUP (from 1) at an offset and scale
//   pline STYLE WIDTH [count=N] X Y X Y ...          kind 10 (count: the count written)
//   note STYLE WIDTH X Y "TEXT"                      kind 12
//   symbol STYLE WIDTH X Y W H INDEX "NAME" [len=N]  kind 15
//   group STYLE WIDTH [count=N] {                    kind 14, members up to the line "}"
//   filegroup "NAME" [count=N] {                     a file group, members up to "}"
//   kind K                                           a bare kind byte (in a group: a zero object of kind K)
//   bytes HH HH ...                                  raw bytes in hex
//   end                                              0xFD, the end of the overlays
// STYLE takes a number or fg/bg/brush/pen nibbles as "F,B,K,P" (foreground, background, brush, pen).
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace mapbuild {

struct OvrItem {
  int kind = 1;  // the kind byte written (its high bits too)
  int16_t style = 0;
  uint8_t width = 0;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0, x3 = 0, y3 = 0;  // kind 9: offset x, offset y, scale x, scale y
  int32_t size = 0;         // kind 8
  int16_t angle = 0;        // kind 8
  int16_t number = 0;       // kind 9 group number, kind 15 symbol index
  std::string text;         // kinds 8, 12, 15
  std::optional<int> textLength;  // the length byte written, when not the text's
  std::vector<std::pair<double, double>> points;  // kind 10
  std::vector<OvrItem> members;                   // kind 14
  std::optional<int> count;  // the count written, when not the points' or members' number
};

struct OvrFileGroup {
  std::string name;
  int16_t value1 = 0, value2 = 0;
  int32_t value3 = 0, value4 = 0;
  std::vector<OvrItem> members;
  std::optional<int> count;
};

class OvrWriter {
 public:
  void object(const OvrItem& item);
  void fileGroup(const OvrFileGroup& group);
  void end() { bytes_.push_back(0xFD); }
  void raw(const std::vector<uint8_t>& bytes) { bytes_.insert(bytes_.end(), bytes.begin(), bytes.end()); }
  const std::vector<uint8_t>& bytes() const { return bytes_; }

 private:
  void u8(int v) { bytes_.push_back(uint8_t(v)); }
  void i16(int v);
  void i32(int32_t v);
  void real(double v);
  void shortString(const std::string& s, int field, std::optional<int> length);
  std::vector<uint8_t> bytes_;
};

// The style word of foreground, background, brush and pen nibbles.
int16_t styleWord(int foreground, int background, int brush, int pen);

// Parses a description (as above) into bytes; an error names the line.
bool buildOvrFromSpec(const std::string& spec, std::vector<uint8_t>& out, std::string& error);

int ovrCommand(int argc, char** argv);  // SPEC OUT.OVR

}  // namespace mapbuild
