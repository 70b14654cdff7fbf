#include "platform/comlite/hresult.h"

#include "platform/core/numbers.h"

namespace comlite {

std::string hexCode(HResult code) { return platform::cformat("0x%08X", static_cast<uint32_t>(code)); }

std::string describe(HResult code) {
  switch (code) {
    case hresult::ok: return "Success";
    case hresult::falseOk: return "Success (false)";
    case hresult::notImplemented: return "Not implemented";
    case hresult::noInterface: return "No such interface supported";
    case hresult::badPointer: return "Invalid pointer";
    case hresult::fail: return "Unspecified error";
    case hresult::unexpected: return "Catastrophic failure";
    case hresult::outOfMemory: return "Out of memory";
    case hresult::invalidArgument: return "The parameter is incorrect";
    case hresult::invalidHandle: return "The handle is invalid";
    case hresult::fileNotFound: return "The system cannot find the file specified";
    case hresult::moduleNotFound: return "The specified module could not be found";
    case hresult::procedureNotFound: return "The specified procedure could not be found";
    case hresult::accessDenied: return "Access is denied";
    case hresult::unknownInterface: return "Unknown interface";
    case hresult::memberNotFound: return "Member not found";
    case hresult::paramNotFound: return "Parameter not found";
    case hresult::typeMismatch: return "Type mismatch";
    case hresult::unknownName: return "Unknown name";
    case hresult::noNamedArgs: return "No named arguments";
    case hresult::badVarType: return "Bad variable type";
    case hresult::exception: return "Exception occurred";
    case hresult::overflow: return "Out of present range";
    case hresult::badIndex: return "Invalid index";
    case hresult::badParamCount: return "Invalid number of parameters";
    case hresult::paramNotOptional: return "Parameter not optional";
    case hresult::noAggregation: return "Class does not support aggregation";
    case hresult::classNotAvailable: return "Class not available";
    case hresult::classNotRegistered: return "Class not registered";
    case hresult::invalidProgId: return "Invalid class string";
    case hresult::libraryNotFound: return "Server library not found";
    case hresult::registrationFailed: return "Registration failed";
    case hresult::noConnection: return "No connection for this cookie";
    case hresult::adviseLimit: return "Connection limit reached";
    case hresult::cannotConnect: return "Cannot connect";
    case hresult::wrongThread: return "The object was called from a thread other than its own";
    default: return "Error " + hexCode(code);
  }
}

}  // namespace comlite
