#pragma once
// The calling thread's error information: the text a failed call leaves for its caller, the
// counterpart of an exception that may not cross an interface.
#include <optional>
#include <string>

#include "platform/comlite/export.h"
#include "platform/comlite/guid.h"
#include "platform/comlite/hresult.h"

namespace comlite {

struct ErrorInfo {
  std::string description;  // what failed, in plain English
  std::string source;       // the object or program id that failed, when known
  Guid interfaceId;         // the interface whose call failed, when known
};

// Replaces the thread's error information.
COMLITE_API void setErrorInfo(ErrorInfo info);
// Takes the thread's error information, leaving none.
COMLITE_API std::optional<ErrorInfo> takeErrorInfo();
COMLITE_API void clearErrorInfo();

// Sets the error information and returns `code`, for `return fail(hresult::..., "text")`.
COMLITE_API HResult fail(HResult code, std::string description, std::string source = {});

}  // namespace comlite
