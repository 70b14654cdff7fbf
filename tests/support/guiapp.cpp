// Linked into test programs that paint or measure text without showing windows.
#include <QGuiApplication>

#include "tests/support/appenvironment.h"

namespace {
[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new testsupport::ApplicationEnvironment<QGuiApplication>);
}  // namespace
