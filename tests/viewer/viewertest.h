#pragma once
// The viewer tests' harness: one application object, the fake map control registered under the
// control's class id, a private data folder per test, map data folders, generated recordings, and
// the viewer started in this process.
#include <QString>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/promptservice.h"
#include "tests/support/citytrack.h"
#include "tools/pointgen/pointgenerator.h"
#include "viewer/cnimbrelapp.h"

namespace vtest {

// The one QApplication of the program.
void guiApp();
// Runs the event loop until `done` holds or `realMs` pass; returns done().
bool pumpUntil(const std::function<bool()>& done, int realMs = 20000);
// Runs the event loop for a while (lets posted messages and paints through).
void pump(int realMs = 50);

// Registers the fake map control (once per program) in this test program's settings.
void registerFakeControl();
// Removes the control's registration (a machine without the control).
void unregisterFakeControl();

// A fresh empty folder for the running test, under the test program's cache folder.
std::filesystem::path freshFolder(const std::string& name);
// A map data folder: <base>/map/data/<stateFileName>; returns <base>/map.
std::filesystem::path makeMapFolder(const std::filesystem::path& base, const std::string& stateFileName = "MSTATE.ZPX");

// Forgets every setting of the viewer (user and machine keys) and points the data folder at a
// fresh one; returns the data folder.
std::filesystem::path resetViewerState(const std::string& testName);
// Writes a value into the machine hive (read-only to the programs).
void writeMachineText(const std::string& key, const std::string& name, const std::string& value);

// A clean 1 Hz recording over the synthetic city (no spikes, no damaged records).
using testsupport::cityTrack;
std::filesystem::path writeTrack(const std::filesystem::path& path, const pointgen::Options& options);
pointgen::Generated generateTrack(const pointgen::Options& options);

// The name of the running test.
std::string testName();

// Fails the running test with the text of an unexpected prompt.
inline void failTest(const std::string& text);

}  // namespace vtest

#include <gtest/gtest.h>
inline void vtest::failTest(const std::string& text) { ADD_FAILURE() << text; }
