#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/core/serialport.h"
#include "platform/core/settings.h"
#include "pty.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

const char* kPortsKey = "Software\\Tervalume Systems, Inc.\\Ports";

class ComPortMapTest : public testing::Test {
 protected:
  void SetUp() override {
    Settings::currentUser(kPortsKey).deleteKey();
    ::setenv("PLATFORM_COM_PORTS", "", 1);
  }
  void TearDown() override {
    Settings::currentUser(kPortsKey).deleteKey();
    ::unsetenv("PLATFORM_COM_PORTS");
  }
};

}  // namespace

TEST(ComPortNames, NumbersOfPortNames) {
  const std::pair<const char*, int> cases[] = {
      {"COM1", 1},        {"COM3", 3},        {"com3", 3},       {"Com12", 12},    {"\\\\.\\COM3", 3},
      {"\\\\.\\com256", 256}, {"COM256", 256}, {"COM257", 0},    {"COM0", 0},      {"COM03", 0},
      {"COM", 0},         {"COM3x", 0},       {"COM-1", 0},      {" COM3", 0},     {"COM3 ", 0},
      {"LPT1", 0},        {"", 0},            {"\\\\.\\", 0},    {"\\\\.\\LPT1", 0}, {"/dev/ttyS0", 0},
      {"COM1000", 0},     {"\\\\?\\COM3", 0},
  };
  for (const auto& [name, number] : cases) EXPECT_EQ(ComPortMap::portNumber(name), number) << name;
  EXPECT_EQ(ComPortMap::portName(17), "COM17");
}

TEST_F(ComPortMapTest, EnvironmentEntriesNameTestPortsAndNothingElse) {
  serialtest::Pty first, second;
  ASSERT_TRUE(first.ok() && second.ok());
  const std::string list = "COM12=" + second.path() + ";COM3=" + first.path() + ";bogus;COM4=relative/path;LPT1=/dev/x;";
  ::setenv("PLATFORM_COM_PORTS", list.c_str(), 1);

  EXPECT_EQ(ComPortMap::knownNames(), (std::vector<std::string>{"COM3", "COM12"}));
  for (const char* name : {"COM3", "com3", "\\\\.\\COM3"}) {
    Result<std::string> path = ComPortMap::resolve(name);
    ASSERT_TRUE(path) << name;
    EXPECT_EQ(*path, first.path());
  }
  EXPECT_EQ(*ComPortMap::resolve("COM12"), second.path());
  EXPECT_EQ(ComPortMap::resolve("COM4").error().code, ENOENT);
  EXPECT_EQ(*ComPortMap::resolve("/dev/ttyUSB7"), "/dev/ttyUSB7");

  // The port opens by its COM name and carries bytes.
  SerialPort port;
  ASSERT_TRUE(port.open("\\\\.\\COM3", {4800, FlowControl::None}));
  EXPECT_EQ(port.devicePath(), first.path());
  EXPECT_EQ(port.name(), "\\\\.\\COM3");
  ASSERT_TRUE(port.write("$GPGGA\r\n", 500));
  EXPECT_EQ(first.readMaster(8, 1000).size(), 8u);

  // Errors name the port the user knows as well as the device.
  SerialPort again;
  Status st = again.open("COM3", {4800, FlowControl::None});
  ASSERT_FALSE(st);
  EXPECT_NE(st.message().find("COM3 (" + first.path() + ")"), std::string::npos) << st.message();
}

TEST_F(ComPortMapTest, SettingsEntriesMapPortsBelowTheEnvironment) {
  serialtest::Pty pty;
  ASSERT_TRUE(pty.ok());
  Settings key = Settings::currentUser(kPortsKey);
  ASSERT_TRUE(key.writeString("COM5", pty.path()));
  ASSERT_TRUE(key.writeString("com7", "/dev/ttyUSB3"));
  ASSERT_TRUE(key.writeString("COM3", "/dev/from-settings"));
  ASSERT_TRUE(key.writeString("COM9", "not/absolute"));
  ASSERT_TRUE(key.writeString("Printer", "/dev/lp0"));
  ASSERT_TRUE(key.writeDword("COM10", 1));
  ::setenv("PLATFORM_COM_PORTS", "COM3=/dev/from-environment", 1);

  EXPECT_EQ(ComPortMap::knownNames(), (std::vector<std::string>{"COM3", "COM5", "COM7"}));
  EXPECT_EQ(*ComPortMap::resolve("COM3"), "/dev/from-environment");
  EXPECT_EQ(*ComPortMap::resolve("COM7"), "/dev/ttyUSB3");
  EXPECT_EQ(*ComPortMap::resolve("\\\\.\\COM5"), pty.path());
  EXPECT_FALSE(ComPortMap::resolve("COM9"));
  EXPECT_FALSE(ComPortMap::resolve("COM10"));

  SerialPort port;
  ASSERT_TRUE(port.open("COM5", {14400, FlowControl::None}));
  ASSERT_TRUE(pty.writeMaster(std::string("$PSRF")));
  uint8_t buf[8];
  Result<size_t> n = port.read(buf, sizeof buf, 1000);
  ASSERT_TRUE(n);
  EXPECT_GT(*n, 0u);

  // Removing the entry unmaps the port on the next look-up.
  ASSERT_TRUE(key.deleteValue("COM5"));
  EXPECT_EQ(ComPortMap::resolve("COM5").error().code, ENOENT);
}

TEST(ComPortDevices, SerialDevicesAreFoundInAStableOrderWithoutTheConsole) {
  const fs::path root = fs::temp_directory_path() / ("comports-" + std::to_string(::getpid()));
  fs::remove_all(root);
  const fs::path dev = root / "dev";
  const fs::path sys = root / "sys";
  fs::create_directories(dev);
  fs::create_directories(sys / "console");
  for (const char* name : {"ttyUSB10", "ttyUSB2", "ttyACM0", "ttyS0", "ttyS1", "ttyS2", "ttyS3", "ttyUSBx",
                           "tty0", "ttyAMA0", "ttyACM"})
    std::ofstream(dev / name) << "";
  std::ofstream(sys / "console" / "active") << "tty0 ttyS0\n";
  const std::pair<const char*, const char*> types[] = {{"ttyS0", "4"}, {"ttyS1", "4"}, {"ttyS2", "0"}};
  for (const auto& [name, type] : types) {
    fs::create_directories(sys / name);
    std::ofstream(sys / name / "type") << type << "\n";
  }

  // ttyS0 is the console, ttyS2 has no UART, ttyS3 says nothing about one.
  EXPECT_EQ(ComPortMap::foundDevices(dev.string(), sys.string()),
            (std::vector<std::string>{(dev / "ttyUSB2").string(), (dev / "ttyUSB10").string(),
                                      (dev / "ttyACM0").string(), (dev / "ttyS1").string()}));
  EXPECT_TRUE(ComPortMap::foundDevices((root / "none").string(), sys.string()).empty());
  fs::remove_all(root);
}
