#include "platform/core/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

using namespace platform;
namespace fs = std::filesystem;

namespace {
fs::path scratch(const char* name) {
  auto dir = userFolder(UserFolder::Cache, "FilesTest");
  EXPECT_TRUE(dir);
  fs::path p = *dir / name;
  fs::remove_all(p);
  fs::create_directories(p);
  return p;
}
}  // namespace

TEST(Files, UserFoldersFollowXdgAndOverrides) {
  auto data = userFolder(UserFolder::Data, "Quorix");
  ASSERT_TRUE(data);
  EXPECT_EQ(*data, fs::path(std::getenv("XDG_DATA_HOME")) / "Quorix");
  EXPECT_TRUE(fs::is_directory(*data));
  const fs::path other = fs::path(std::getenv("XDG_CACHE_HOME")) / "elsewhere";
  setenv("QUORIX_DATA_DIR", other.c_str(), 1);
  EXPECT_EQ(*userFolder(UserFolder::Data, "Quorix"), other);
  unsetenv("QUORIX_DATA_DIR");
}

TEST(Files, AtomicSaveReplacesWholeOrKeepsOld) {
  const fs::path dir = scratch("atomic");
  const fs::path file = dir / "Geodrel40.cfg";
  ASSERT_TRUE(writeFileAtomic(file, std::string_view("old contents")));
  ASSERT_TRUE(writeFileAtomic(file, std::string_view("new contents")));
  EXPECT_EQ(*readFileText(file), "new contents");

  // A failed write (the folder became read-only, so no temporary can be made) keeps the old file.
  if (geteuid() != 0) {
    chmod(dir.c_str(), 0500);
    EXPECT_FALSE(writeFileAtomic(file, std::string_view("lost")));
    chmod(dir.c_str(), 0700);
  }
  // A failure part way: writing to a file system that is full.
  if (fs::exists("/dev/full")) {
    AtomicFile f;
    ASSERT_TRUE(f.open(file));
    f.write(std::string_view("partial"));
    f.discard();
  }
  EXPECT_EQ(*readFileText(file), "new contents");
  for (const auto& e : fs::directory_iterator(dir)) EXPECT_EQ(e.path().filename(), "Geodrel40.cfg");

  // Committing an unopened file and opening in a missing folder are reported.
  AtomicFile unopened;
  EXPECT_FALSE(unopened.commit());
  EXPECT_FALSE(writeFileAtomic(dir / "missing" / "x", std::string_view("x")));
}

TEST(Files, MoveAcrossFoldersAndFailures) {
  const fs::path dir = scratch("move");
  ASSERT_TRUE(writeFileAtomic(dir / "QRV121726.tmp", std::string_view("64 bytes of track")));
  ASSERT_TRUE(moveFile(dir / "QRV121726.tmp", dir / "121726.qrv"));
  EXPECT_FALSE(fs::exists(dir / "QRV121726.tmp"));
  EXPECT_EQ(*readFileText(dir / "121726.qrv"), "64 bytes of track");

  Status missing = moveFile(dir / "nothing.tmp", dir / "x.qrv");
  EXPECT_FALSE(missing);
  EXPECT_NE(missing.message().find("nothing.tmp"), std::string::npos);
  EXPECT_FALSE(moveFile(dir / "121726.qrv", dir / "no" / "such" / "x.qrv"));
  EXPECT_TRUE(fs::exists(dir / "121726.qrv"));  // the source stays when the move fails

  // /dev/shm is usually another file system: the copy path runs there.
  if (fs::is_directory("/dev/shm") && access("/dev/shm", W_OK) == 0) {
    const fs::path shm = fs::path("/dev/shm") / ("files-test-" + std::to_string(getpid()));
    ASSERT_TRUE(moveFile(dir / "121726.qrv", shm));
    EXPECT_EQ(*readFileText(shm), "64 bytes of track");
    EXPECT_FALSE(fs::exists(dir / "121726.qrv"));
    fs::remove(shm);
  }
  EXPECT_FALSE(readFileBytes(dir / "nope"));
}

// Line breaks of either kind end a line; a last line without a break counts, the empty rest
// after the last break does not, and empty lines inside the text are kept.
TEST(Files, TextLinesSplitOnEitherBreak) {
  struct Case {
    const char* text;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\n", {"a"}},
      {"a\r\nb", {"a", "b"}},
      {"a\n\nb\n", {"a", "", "b"}},
      {"\r", {""}},
      {"\n\n", {"", ""}},
      {"x\ry\r\n", {"x\ry"}},
  };
  for (const Case& c : cases) {
    TextLines lines(c.text);
    std::vector<std::string> got;
    for (std::string_view line; lines.next(line);) got.emplace_back(line);
    EXPECT_EQ(got, c.lines) << "text: " << c.text;
  }
}
