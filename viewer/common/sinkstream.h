#pragma once
// An output stream over a byte sink (a function that takes each piece and says whether it was
// written), so the report writers can write to a file, an atomic save or memory alike.
#include <functional>
#include <ostream>
#include <streambuf>
#include <string_view>

namespace viewer {

class SinkStreamBuf : public std::streambuf {
 public:
  explicit SinkStreamBuf(std::function<bool(std::string_view)> sink) : sink_(std::move(sink)) {
    setp(buf_, buf_ + sizeof buf_);
  }
  ~SinkStreamBuf() override { sync(); }

 protected:
  int overflow(int c) override {
    if (sync() != 0) return traits_type::eof();
    if (c != traits_type::eof()) {
      *pptr() = static_cast<char>(c);
      pbump(1);
    }
    return traits_type::not_eof(c);
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    if (n >= static_cast<std::streamsize>(sizeof buf_)) {  // large pieces go straight through
      if (sync() != 0 || !sink_(std::string_view(s, static_cast<size_t>(n)))) return 0;
      return n;
    }
    return std::streambuf::xsputn(s, n);
  }
  int sync() override {
    const std::ptrdiff_t n = pptr() - pbase();
    if (n > 0 && !sink_(std::string_view(pbase(), static_cast<size_t>(n)))) return -1;
    setp(buf_, buf_ + sizeof buf_);
    return 0;
  }

 private:
  std::function<bool(std::string_view)> sink_;
  char buf_[16384];
};

class SinkStream : public std::ostream {
 public:
  explicit SinkStream(std::function<bool(std::string_view)> sink) : std::ostream(nullptr), buf_(std::move(sink)) {
    rdbuf(&buf_);
  }

 private:
  SinkStreamBuf buf_;
};

}  // namespace viewer
