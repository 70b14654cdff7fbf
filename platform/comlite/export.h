#pragma once
// Symbols of the shared COM layer that hosts and server libraries may call.
#if defined(COMLITE_BUILDING)
#define COMLITE_API __attribute__((visibility("default")))
#else
#define COMLITE_API __attribute__((visibility("default")))
#endif
// Entry points of a server library are always visible, whatever the library's own default.
#define COMLITE_ENTRY extern "C" __attribute__((visibility("default")))
