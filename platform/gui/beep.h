#pragma once
// The programs' beeps. They make no sound here; each is counted so that tests can see them.
#include <vector>

namespace platform {

enum class BeepKind { Ok, Warning, Error, Question, Information, Simple };

void beep(BeepKind kind = BeepKind::Simple);
int beepCount();
std::vector<BeepKind> beepLog();
void resetBeeps();

}  // namespace platform
