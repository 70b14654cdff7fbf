// Linked into test programs that show widgets, popups or prompts.
#include <QApplication>

#include "tests/support/appenvironment.h"

namespace {
[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new testsupport::ApplicationEnvironment<QApplication>);
}  // namespace
