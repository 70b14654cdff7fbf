#include "platform/comlite/errorinfo.h"

namespace comlite {

namespace {
thread_local std::optional<ErrorInfo> t_error;
}

void setErrorInfo(ErrorInfo info) { t_error = std::move(info); }

std::optional<ErrorInfo> takeErrorInfo() {
  std::optional<ErrorInfo> out = std::move(t_error);
  t_error.reset();
  return out;
}

void clearErrorInfo() { t_error.reset(); }

HResult fail(HResult code, std::string description, std::string source) {
  setErrorInfo(ErrorInfo{std::move(description), std::move(source), Guid{}});
  return code;
}

}  // namespace comlite
