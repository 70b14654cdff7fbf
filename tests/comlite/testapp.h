#pragma once
// One application object for the whole test program, made by whichever test needs it first.
#include "tests/support/programapp.h"

inline void ensureApplication() { testsupport::programApp(); }
