#pragma once
// Result codes of every interface call. A call never lets a C++ exception out: it returns one of
// these codes and, for failures with a text, leaves the text in the thread's error information.
#include <cstdint>
#include <string>

#include "platform/comlite/export.h"

namespace comlite {

using HResult = int32_t;

constexpr HResult hr(uint32_t v) { return static_cast<HResult>(v); }
constexpr bool succeeded(HResult h) { return h >= 0; }
constexpr bool failed(HResult h) { return h < 0; }

namespace hresult {
constexpr HResult ok = 0;
constexpr HResult falseOk = 1;
constexpr HResult notImplemented = hr(0x80004001);
constexpr HResult noInterface = hr(0x80004002);
constexpr HResult badPointer = hr(0x80004003);
constexpr HResult fail = hr(0x80004005);
constexpr HResult unexpected = hr(0x8000FFFF);
constexpr HResult outOfMemory = hr(0x8007000E);
constexpr HResult invalidArgument = hr(0x80070057);
constexpr HResult invalidHandle = hr(0x80070006);
constexpr HResult fileNotFound = hr(0x80070002);
constexpr HResult moduleNotFound = hr(0x8007007E);
constexpr HResult procedureNotFound = hr(0x8007007F);
constexpr HResult accessDenied = hr(0x80070005);
// Dispatch
constexpr HResult unknownInterface = hr(0x80020001);
constexpr HResult memberNotFound = hr(0x80020003);
constexpr HResult paramNotFound = hr(0x80020004);
constexpr HResult typeMismatch = hr(0x80020005);
constexpr HResult unknownName = hr(0x80020006);
constexpr HResult noNamedArgs = hr(0x80020007);
constexpr HResult badVarType = hr(0x80020008);
constexpr HResult exception = hr(0x80020009);
constexpr HResult overflow = hr(0x8002000A);
constexpr HResult badIndex = hr(0x8002000B);
constexpr HResult badParamCount = hr(0x8002000E);
constexpr HResult paramNotOptional = hr(0x8002000F);
// Classes and servers
constexpr HResult noAggregation = hr(0x80040110);
constexpr HResult classNotAvailable = hr(0x80040111);
constexpr HResult classNotRegistered = hr(0x80040154);
constexpr HResult invalidProgId = hr(0x800401F3);
constexpr HResult libraryNotFound = hr(0x800401F8);
constexpr HResult registrationFailed = hr(0x80040200 + 0x05);  // a server could not write its keys
// Connection points
constexpr HResult noConnection = hr(0x80040200);
constexpr HResult adviseLimit = hr(0x80040201);
constexpr HResult cannotConnect = hr(0x80040202);
// Threads
constexpr HResult wrongThread = hr(0x8001010E);
}  // namespace hresult

// A short English text for a code ("Class not registered"), or "Error 0x........" for others.
COMLITE_API std::string describe(HResult code);
// "0x80040154"
COMLITE_API std::string hexCode(HResult code);

}  // namespace comlite
