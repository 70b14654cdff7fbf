#include "ovrwriter.h"

#include <cstdio>
#include <cstring>
#include <span>

#include "mapcontrol/engine/real6.h"
#include "platform/core/files.h"
#include "platform/core/numbers.h"

namespace mapbuild {

// ------------------------------------------------------------------------------------ writer

void OvrWriter::i16(int v) {
  const auto u = uint16_t(int16_t(v));
  u8(u & 0xFF);
  u8(u >> 8);
}

void OvrWriter::i32(int32_t v) {
  const auto u = uint32_t(v);
  for (int i = 0; i < 4; ++i) u8(int((u >> (8 * i)) & 0xFF));
}

void OvrWriter::real(double v) {
  // A value beyond the six-byte range is written as zero.
  const auto r = mapengine::Real6::fromDouble(v).value_or(mapengine::Real6());
  uint8_t b[6];
  r.toBytes(b);
  bytes_.insert(bytes_.end(), b, b + 6);
}

void OvrWriter::shortString(const std::string& s, int field, std::optional<int> length) {
  const size_t n = std::min<size_t>(s.size(), size_t(field));
  u8(length ? *length : int(n));
  for (int i = 0; i < field; ++i) u8(size_t(i) < n ? static_cast<unsigned char>(s[size_t(i)]) : 0);
}

void OvrWriter::object(const OvrItem& item) {
  u8(item.kind);
  const int kind = item.kind & 15;
  if (kind == 0 || kind == 11 || kind == 13) return;
  i16(item.style);
  u8(item.width);
  real(item.x1);
  real(item.y1);
  real(item.x2);
  real(item.y2);
  switch (kind) {
    case 8:
      i32(item.size);
      i16(item.angle);
      shortString(item.text, 80, item.textLength);
      break;
    case 9:
      i16(item.number);
      break;
    case 10:
      i16(item.count.value_or(int(item.points.size())));
      for (const auto& [x, y] : item.points) {
        real(x);
        real(y);
      }
      break;
    case 12:
      shortString(item.text, 255, item.textLength);
      break;
    case 14:
      i16(item.count.value_or(int(item.members.size())));
      for (const OvrItem& m : item.members) object(m);
      break;
    case 15:
      i16(item.number);
      shortString(item.text, 12, item.textLength);
      break;
    default:  // kinds 1 to 7: a third point (kind 6) or 12 unused bytes
      real(kind == 6 ? item.x3 : 0);
      real(kind == 6 ? item.y3 : 0);
      break;
  }
}

void OvrWriter::fileGroup(const OvrFileGroup& group) {
  u8(0xFE);
  u8(int(std::min<size_t>(group.name.size(), 255)));
  for (size_t i = 0; i < group.name.size() && i < 255; ++i) u8(static_cast<unsigned char>(group.name[i]));
  i16(group.value1);
  i16(group.value2);
  i32(group.value3);
  i32(group.value4);
  i16(group.count.value_or(int(group.members.size())));
  for (const OvrItem& m : group.members) object(m);
}

int16_t styleWord(int foreground, int background, int brush, int pen) {
  return int16_t(uint16_t((foreground & 15) | ((background & 15) << 4) | ((brush & 15) << 8) | ((pen & 15) << 12)));
}

// ------------------------------------------------------------------------------------ description

namespace {

std::vector<std::string> tokensOf(const std::string& line, std::string& error) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < line.size()) {
    const char c = line[i];
    if (c == '#') break;
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
      continue;
    }
    if (c == '"') {
      const size_t close = line.find('"', i + 1);
      if (close == std::string::npos) {
        error = "a text without its closing quote";
        return {};
      }
      // A leading quote marks the token as a text.
      std::string text(1, '"');
      text.append(line, i + 1, close - i - 1);
      out.push_back(std::move(text));
      i = close + 1;
      continue;
    }
    size_t j = i;
    while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r' && line[j] != '#') ++j;
    out.push_back(line.substr(i, j - i));
    i = j;
  }
  return out;
}

class SpecParser {
 public:
  explicit SpecParser(OvrWriter& w) : writer_(w) {}

  bool line(const std::vector<std::string>& t, std::string& error) {
    tokens_ = t;
    pos_ = 1;
    error_.clear();
    const std::string& cmd = t[0];
    if (cmd == "}") return closeGroup(error);
    if (cmd == "end" || cmd == "bytes") {
      if (!stack_.empty()) return error = cmd + " inside a group", false;
      if (cmd == "end") {
        writer_.end();
        return true;
      }
      std::vector<uint8_t> raw;
      for (; pos_ < t.size(); ++pos_) {
        std::string hex = t[pos_];
        if (!hex.starts_with("0x")) hex.insert(0, "0x");
        const auto v = parseNumber(hex);
        if (!v || *v < 0 || *v > 255) return error = "not a byte: " + t[pos_], false;
        raw.push_back(uint8_t(*v));
      }
      writer_.raw(raw);
      return true;
    }
    if (cmd == "filegroup") {
      if (!stack_.empty()) return error = "a file group inside a group", false;
      Frame f;
      f.isFileGroup = true;
      f.group.name = text();
      f.group.count = option("count");
      if (!expectOpen()) return error = error_, false;
      stack_.push_back(std::move(f));
      return true;
    }
    OvrItem item;
    if (!object(cmd, item)) return error = error_, false;
    if (cmd == "group") {
      if (!expectOpen()) return error = error_, false;
      Frame f;
      f.item = std::move(item);
      stack_.push_back(std::move(f));
      return true;
    }
    if (pos_ < tokens_.size()) return error = "unexpected " + tokens_[pos_], false;
    add(std::move(item));
    return true;
  }

  bool finish(std::string& error) {
    if (!stack_.empty()) return error = "a group without its closing }", false;
    return true;
  }

 private:
  struct Frame {
    bool isFileGroup = false;
    OvrItem item;
    OvrFileGroup group;
  };

  static std::optional<double> parseNumber(const std::string& s) {
    if (s.starts_with("0x") || s.starts_with("0X")) {
      char* end = nullptr;
      const long long v = std::strtoll(s.c_str() + 2, &end, 16);
      if (end == s.c_str() + 2 || *end) return std::nullopt;
      return double(v);
    }
    return platform::parseDouble(s);
  }

  double number() {
    if (pos_ >= tokens_.size()) {
      error_ = "a number is missing";
      return 0;
    }
    const auto v = parseNumber(tokens_[pos_]);
    if (!v) error_ = "not a number: " + tokens_[pos_];
    ++pos_;
    return v.value_or(0);
  }

  int style() {
    if (pos_ < tokens_.size() && tokens_[pos_].find(',') != std::string::npos) {
      int nibble[4] = {0, 0, 0, 0};
      const std::string s = tokens_[pos_++];
      size_t start = 0;
      for (int k = 0; k < 4; ++k) {
        const size_t comma = s.find(',', start);
        const auto v = platform::parseInt(s.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (!v) error_ = "not a style: " + s;
        nibble[k] = int(v.value_or(0));
        if (comma == std::string::npos) break;
        start = comma + 1;
      }
      return styleWord(nibble[0], nibble[1], nibble[2], nibble[3]);
    }
    return int(number());
  }

  std::string text() {
    if (pos_ >= tokens_.size() || tokens_[pos_].empty() || tokens_[pos_][0] != '"') {
      error_ = "a text in double quotes is missing";
      return {};
    }
    return tokens_[pos_++].substr(1);
  }

  // key=value at the current position, taken when present.
  std::optional<int> option(const std::string& key) {
    if (pos_ < tokens_.size() && tokens_[pos_].starts_with(key + "=")) {
      const auto v = platform::parseInt(tokens_[pos_].substr(key.size() + 1));
      if (!v) error_ = "not a number: " + tokens_[pos_];
      ++pos_;
      return int(v.value_or(0));
    }
    return std::nullopt;
  }

  bool expectOpen() {
    if (pos_ < tokens_.size() && tokens_[pos_] == "{" && pos_ + 1 == tokens_.size()) return error_.empty();
    if (error_.empty()) error_ = "a group line ends with {";
    return false;
  }

  void header(OvrItem& item) {
    item.style = int16_t(style());
    item.width = uint8_t(number());
  }

  void fourReals(OvrItem& item) {
    item.x1 = number();
    item.y1 = number();
    item.x2 = number();
    item.y2 = number();
  }

  bool object(const std::string& cmd, OvrItem& item) {
    static const std::pair<const char*, int> simple[] = {{"line", 1}, {"rect", 2}, {"circle", 3}, {"arc", 7}};
    for (const auto& [name, kind] : simple) {
      if (cmd == name) {
        item.kind = kind;
        header(item);
        fourReals(item);
        return error_.empty();
      }
    }
    if (cmd == "shape") {
      item.kind = int(number());
      header(item);
      fourReals(item);
    } else if (cmd == "curve") {
      item.kind = 6;
      header(item);
      fourReals(item);
      item.x3 = number();
      item.y3 = number();
    } else if (cmd == "text") {
      item.kind = 8;
      header(item);
      item.x1 = number();
      item.y1 = number();
      item.size = int32_t(number());
      item.angle = int16_t(number());
      item.text = text();
      item.textLength = option("len");
    } else if (cmd == "instance") {
      item.kind = 9;
      fourReals(item);
      item.number = int16_t(number());
    } else if (cmd == "pline") {
      item.kind = 10;
      header(item);
      item.count = option("count");
      while (pos_ < tokens_.size() && error_.empty()) {
        const double x = number(), y = number();
        item.points.emplace_back(x, y);
      }
    } else if (cmd == "note") {
      item.kind = 12;
      header(item);
      item.x1 = number();
      item.y1 = number();
      item.text = text();
    } else if (cmd == "symbol") {
      item.kind = 15;
      header(item);
      fourReals(item);
      item.number = int16_t(number());
      item.text = text();
      item.textLength = option("len");
    } else if (cmd == "group") {
      item.kind = 14;
      header(item);
      item.count = option("count");
    } else if (cmd == "kind") {
      item.kind = int(number());
      if (item.kind < 0 || item.kind > 255) error_ = "a kind is a byte";
      bare_ = true;
    } else {
      error_ = "unknown record " + cmd;
    }
    return error_.empty();
  }

  void add(OvrItem item) {
    const bool bare = bare_;
    bare_ = false;
    if (stack_.empty()) {
      if (bare) writer_.raw({uint8_t(item.kind)});
      else writer_.object(item);
      return;
    }
    // Inside a group a bare kind is a member like any other (kinds 0, 11 and 13 are the byte alone).
    Frame& f = stack_.back();
    (f.isFileGroup ? f.group.members : f.item.members).push_back(std::move(item));
  }

  bool closeGroup(std::string& error) {
    if (stack_.empty()) return error = "a } without its group", false;
    Frame f = std::move(stack_.back());
    stack_.pop_back();
    if (f.isFileGroup) {
      writer_.fileGroup(f.group);
      return true;
    }
    add(std::move(f.item));
    return true;
  }

  OvrWriter& writer_;
  std::vector<std::string> tokens_;
  size_t pos_ = 0;
  std::string error_;
  bool bare_ = false;
  std::vector<Frame> stack_;
};

}  // namespace

bool buildOvrFromSpec(const std::string& spec, std::vector<uint8_t>& out, std::string& error) {
  OvrWriter writer;
  SpecParser parser(writer);
  size_t start = 0;
  int number = 0;
  while (start <= spec.size()) {
    const size_t nl = spec.find('\n', start);
    const std::string line = spec.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
    ++number;
    std::string err;
    const auto tokens = tokensOf(line, err);
    if (!err.empty() || (!tokens.empty() && !parser.line(tokens, err))) {
      error = platform::cformat("line %d: ", number) + err;
      return false;
    }
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  std::string err;
  if (!parser.finish(err)) {
    error = err;
    return false;
  }
  out = writer.bytes();
  return true;
}

int ovrCommand(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: mapbuild ovr SPEC OUT.OVR\n");
    return 2;
  }
  auto spec = platform::readFileText(argv[0]);
  if (!spec) {
    std::fprintf(stderr, "mapbuild: %s\n", spec.error().message.c_str());
    return 1;
  }
  std::vector<uint8_t> bytes;
  std::string error;
  if (!buildOvrFromSpec(*spec, bytes, error)) {
    std::fprintf(stderr, "mapbuild: %s: %s\n", argv[0], error.c_str());
    return 1;
  }
  if (auto s = platform::writeFileAtomic(argv[1], std::span<const uint8_t>(bytes)); !s) {
    std::fprintf(stderr, "mapbuild: %s\n", s.message().c_str());
    return 1;
  }
  return 0;
}

}  // namespace mapbuild
