#pragma once
// Identities and DISPIDs of the small server library the comlite tests build and register.
#include "platform/comlite/guid.h"

namespace testserver {

inline const char* const kClassId = "{6A1C2E40-1B7D-4C39-9E21-0F4B5D8A7C10}";
inline const char* const kProgId = "ComliteTest.Gadget";
inline const char* const kInterfaceId = "{6A1C2E40-1B7D-4C39-9E21-0F4B5D8A7C11}";
inline const char* const kEventsId = "{6A1C2E40-1B7D-4C39-9E21-0F4B5D8A7C12}";
inline const char* const kLibraryId = "{6A1C2E40-1B7D-4C39-9E21-0F4B5D8A7C13}";
inline const char* const kPageId = "{6A1C2E40-1B7D-4C39-9E21-0F4B5D8A7C14}";

enum DispIds {
  kAdd = 1,
  kDescribe = 2,
  kScale = 3,
  kPing = 4,
  kFail = 5,
  kDistance = 6,
  kDrawOn = 7,
  kRename = 8,
  kName = 10,
  kCount = 11,
  kRatio = 12,
  kSmall = 13,
  kFlag = 14,
  kPrice = 15,
  kWhen = 16,
  kAnything = 17,
  kLevel = 18,
  kByte = 19,
  kBig = 20,
  kSingle = 21,
  kWord = 22,
  kUnsigned = 23,
  kHuge = 24,
  kTiny = 25,
  kId = 30,
  kHandle = 31,
  kUserMode = 32,
};

enum EventIds { kEventChanged = 1, kEventTick = 2 };

}  // namespace testserver
