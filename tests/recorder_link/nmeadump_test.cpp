// nmeadump on a file with damaged sentences and on a serial port (a pseudo-terminal).
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include "tests/platform_serial/lineprobe.h"
#include "tests/platform_serial/pty.h"

namespace {

using namespace std::chrono_literals;

std::string run(const std::string& command) {
  std::string out;
  if (std::FILE* p = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
    ::pclose(p);
  }
  return out;
}

constexpr const char* kHeader = "time,date,latitude,longitude,speed_kmh,speed_knots,course,altitude,satellites\n";

TEST(Nmeadump, FileWithDamagedSentences) {
  const std::string path = std::string(PROJECT_BINARY_DIR) + "/testhome/recorder_link_tests/damaged.nmea";
  {
    std::ofstream out(path);
    out << "$GPRMC,081522.250,A,0507.407,S,08739.259,W,6.80,54.70,050324,,*35\r\n"
           "$GPGGA,081522.250,0507.407,S,08739.259,W,1,07,0.0,180.600,M,0.0,M,,*6A\r\n"
           "$GPVTG,54.700,T,0,M,6.803,N,12.600,K*5E\r\n"
           "$GPGGA,081523.000,0507.407,S,08739.259,W,1,07,0.0,180.600,M,0.0,M,,*6A\r\n"  // wrong checksum
           "garbage line\r\n"
           "$GPGGA,081524,4152.500,N,08737.250,E,1,05,1.2,,M,,M,,\r\n";  // no checksum, no altitude
  }
  const std::string csv = run(std::string("'") + NMEADUMP_PATH + "' '" + path + "' 2>&1");
  EXPECT_EQ(csv, std::string(kHeader) +
                     "081522.250,2024-03-05,-5.123450000,-87.654316667,12.600,6.803,54.700,180,7\n"
                     "081524.000,,41.875000000,87.620833333,,,,,5\n"
                     "nmeadump: 5 sentences, 1 rejected, 2 fixes\n");
}

TEST(Nmeadump, ReadsASerialPort) {
  serialtest::Pty pty;
  ASSERT_TRUE(pty.ok());
  std::string csv;
  std::thread tool([&] { csv = run(std::string("'") + NMEADUMP_PATH + "' --baud 38400 --seconds 3 '" + pty.path() + "' 2>/dev/null"); });
  // The tool has the port once the line runs at its speed; its purge follows right after.
  for (int i = 0; i < 500 && serialtest::probeLine(pty.master()).baud != 38400; ++i) std::this_thread::sleep_for(10ms);
  EXPECT_EQ(serialtest::probeLine(pty.master()).baud, 38400);
  std::this_thread::sleep_for(300ms);
  EXPECT_TRUE(pty.writeMaster("$GPGGA,081522,4152.500,N,08737.250,W,1,05,1.2,180.6,M,-33.9,M,,*7A\r\n"
                              "$GPGGA,081523,4152.500,N,08737.250,W,1,05,1.2,180.6,M,-33.9,M,,*7B\r\n"));
  tool.join();
  EXPECT_EQ(csv, std::string(kHeader) +
                     "081522.000,,41.875000000,-87.620833333,,,,180,5\n"
                     "081523.000,,41.875000000,-87.620833333,,,,180,5\n");
}

}  // namespace
