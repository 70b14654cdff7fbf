#pragma once
// The advanced-setup password. The program keeps no password of its own: the setting
// "ADVANCE PASSWORD" under the companion's key holds "sha256$<salt>$<digest>", the SHA-256 of a
// random salt followed by the case-folded UTF-8 text (both in hex), never the text itself. The
// text is compared without regard to letter case. With no setting (the default) only an empty
// entry passes, as an empty password would.
#include <QString>

#include "platform/core/result.h"
#include "platform/core/settings.h"

namespace companion {

inline constexpr const char* kPasswordValue = "ADVANCE PASSWORD";

// The stored form of `text` with a fresh random salt.
std::string hashPassword(const QString& text);
// Whether `entered` matches the stored form `stored` (empty `stored`: only an empty entry). A
// stored form that cannot be read matches nothing.
bool passwordMatches(const std::string& stored, const QString& entered);

// Reads and writes the setting under `key` (the companion's profile key by default). An empty
// text removes the setting, which brings back the default.
std::string storedPasswordHash(const platform::Settings& key);
platform::Status setPassword(const QString& text, platform::Settings key);

}  // namespace companion
