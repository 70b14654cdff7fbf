/*
 * Hashes, checks and stores the password as one text of three parts. Hashing and checking share
 * digestOf, so a change to its folding, encoding or order makes hashes already stored stop
 * matching.
 */
#include "companion/advancepassword.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QStringList>

namespace companion {

namespace {

QByteArray digestOf(const QByteArray& salt, const QString& text) {
  QCryptographicHash h(QCryptographicHash::Sha256);
  h.addData(salt);
  h.addData(text.toCaseFolded().toUtf8());
  return h.result();
}

// Compares without stopping at the first difference, so the time taken tells nothing.
bool sameBytes(const QByteArray& a, const QByteArray& b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  for (qsizetype i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

}  // namespace

std::string hashPassword(const QString& text) {
  QByteArray salt(16, '\0');
  for (char& c : salt) c = static_cast<char>(QRandomGenerator::system()->bounded(256));
  return ("sha256$" + salt.toHex() + "$" + digestOf(salt, text).toHex()).toStdString();
}

bool passwordMatches(const std::string& stored, const QString& entered) {
  if (stored.empty()) return entered.isEmpty();
  // Hex digits never contain the separator, so a well-formed text splits into exactly three parts.
  const QStringList parts = QString::fromStdString(stored).split('$');
  if (parts.size() != 3 || parts[0] != "sha256") return false;
  const QByteArray salt = QByteArray::fromHex(parts[1].toLatin1());
  const QByteArray want = QByteArray::fromHex(parts[2].toLatin1());
  // fromHex skips invalid characters instead of failing, so damage shows up only in the sizes; a
  // SHA-256 digest has 32 bytes.
  if (salt.isEmpty() || want.size() != 32) return false;
  return sameBytes(digestOf(salt, entered), want);
}

std::string storedPasswordHash(const platform::Settings& key) { return key.readString(kPasswordValue).value_or(""); }

platform::Status setPassword(const QString& text, platform::Settings key) {
  if (text.isEmpty()) {
    // Clearing a password that was never set counts as success, with no delete attempted.
    if (!key.readString(kPasswordValue)) return {};
    return key.deleteValue(kPasswordValue);
  }
  return key.writeString(kPasswordValue, hashPassword(text));
}

}  // namespace companion
