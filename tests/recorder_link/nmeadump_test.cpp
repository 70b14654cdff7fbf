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

// Runs a command through the shell and returns what it wrote to standard output. Standard error is
// included only if the command redirects it, and the exit status is dropped. If the shell cannot
// be started the result is empty, so the comparison in the caller fails.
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

// Nine columns. A value that is not known leaves its column empty, so the commas in the expected
// rows must always add up to eight.
constexpr const char* kHeader = "time,date,latitude,longitude,speed_kmh,speed_knots,course,altitude,satellites\n";

TEST(Nmeadump, FileWithDamagedSentences) {
  const std::string path = std::string(PROJECT_BINARY_DIR) + "/testhome/recorder_link_tests/damaged.nmea";
  {
    // The inner block closes the stream, which flushes it, before the tool opens the file. The
    // folder must exist already, because ofstream does not create one.
    std::ofstream out(path);
    out << "$GPRMC,081522.250,A,0507.407,S,08739.259,W,6.80,54.70,050324,,*35\r\n"
           "$GPGGA,081522.250,0507.407,S,08739.259,W,1,07,0.0,180.600,M,0.0,M,,*6A\r\n"
           "$GPVTG,54.700,T,0,M,6.803,N,12.600,K*5E\r\n"
           "$GPGGA,081523.000,0507.407,S,08739.259,W,1,07,0.0,180.600,M,0.0,M,,*6A\r\n"  // wrong checksum
           "garbage line\r\n"
           "$GPGGA,081524,4152.500,N,08737.250,E,1,05,1.2,,M,,M,,\r\n";  // no checksum, no altitude
  }
  const std::string csv = run(std::string("'") + NMEADUMP_PATH + "' '" + path + "' 2>&1");
  // Positions come out in decimal degrees: 0507.407 S is 5 + 7.407 / 60 = 5.12345, negative for
  // south. The altitude is printed without the 2000 that the record adds. The second row has no
  // date, as the date of the first is not carried over. The garbage line is not counted as a
  // sentence, which makes five, and the bad checksum is the one rejected.
  EXPECT_EQ(csv, std::string(kHeader) +
                     "081522.250,2024-03-05,-5.123450000,-87.654316667,12.600,6.803,54.700,180,7\n"
                     "081524.000,,41.875000000,87.620833333,,,,,5\n"
                     "nmeadump: 5 sentences, 1 rejected, 2 fixes\n");
}

// The temporary stream is closed at the end of its statement, so the text is on disk before the
// path is returned.
std::string writeNmea(const std::string& name, const std::string& text) {
  const std::string path = std::string(PROJECT_BINARY_DIR) + "/testhome/recorder_link_tests/" + name;
  std::ofstream(path) << text;
  return path;
}

// The shell appends the exit status as a last line, since run does not report it. The arguments
// reach the shell as they are, so callers quote their paths and can add a redirection.
std::string dump(const std::string& args) {
  return run(std::string("'") + NMEADUMP_PATH + "' " + args + " 2>&1; echo \"exit $?\"");
}

// A receiver that sends its ZDA before its GGA, and one that sends it after: each kind of
// sentence has its own repeated-time check, so both keep every position and every date.
TEST(Nmeadump, ZdaBeforeAndAfterGga) {
  const std::string zdaFirst = writeNmea("zda-first.nmea",
                                         "$GPZDA,081522.00,05,03,2024,00,00\r\n"
                                         "$GPGGA,081522.00,4152.500,N,08737.250,W,1,05,1.2,180.6,M,-33.9,M,,\r\n"
                                         "$GPVTG,,T,,M,0.0,N,0.0,K,A\r\n"
                                         "$GPZDA,081523.00,05,03,2024,00,00\r\n"
                                         "$GPGGA,081523.00,4152.500,N,08737.250,W,1,06,1.2,180.6,M,-33.9,M,,\r\n");
  const std::string zdaAfter = writeNmea("zda-after.nmea",
                                         "$GPGGA,081522,4152.500,N,08737.250,W,1,05,1.2,180.6,M,-33.9,M,,\r\n"
                                         "$GPZDA,081522,05,03,2024,00,00\r\n"
                                         "$GPGGA,081523,4152.500,N,08737.250,W,1,06,1.2,180.6,M,-33.9,M,,\r\n"
                                         "$GPZDA,081523,05,03,2024,00,00\r\n");
  // Used as a printf format, so it may hold no percent sign besides the one %s. That stands for
  // three columns, km/h, knots and course, and its text must bring two commas. The second row has
  // them empty in both files, because motion is not carried over from the second before.
  const std::string rows = "081522.000,2024-03-05,41.875000000,-87.620833333,%s,180,5\n"
                           "081523.000,2024-03-05,41.875000000,-87.620833333,,,,180,6\n";
  auto expected = [&](const char* motion, int sentences) {
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, rows.c_str(), motion);
    return std::string(kHeader) + buffer + "nmeadump: " + std::to_string(sentences) +
           " sentences, 0 rejected, 2 fixes\nexit 0\n";
  };
  // The zeros are printed as measured speeds while the course stays empty.
  EXPECT_EQ(dump("'" + zdaFirst + "'"), expected("0.000,0.000,", 5));  // standing still: no course
  EXPECT_EQ(dump("'" + zdaAfter + "'"), expected(",,", 4));
  // The same GGA time again is still a repeat.
  const std::string repeated = writeNmea("repeated.nmea",
                                         "$GPGGA,081522,4152.500,N,08737.250,W,1,05,1.2,180.6,M,-33.9,M,,\r\n"
                                         "$GPGGA,081522,4152.500,N,08737.250,W,1,05,1.2,180.6,M,-33.9,M,,\r\n");
  EXPECT_EQ(dump("'" + repeated + "'"), std::string(kHeader) +
                                            "081522.000,,41.875000000,-87.620833333,,,,180,5\n"
                                            "nmeadump: 2 sentences, 1 rejected, 1 fixes\nexit 0\n");
}

// --all prints groups without a position too, with the group's own time.
TEST(Nmeadump, AllPrintsRmcOnlyGroupsWithTheirTime) {
  const std::string path = writeNmea("rmc-only.nmea",
                                     "$GPRMC,081530,A,4152.500,N,08737.250,W,,,050324,,,A\r\n"
                                     "$GPRMC,081531,A,4152.500,N,08737.250,W,3.5,90.0,050324,,,A\r\n");
  // Only time and date are filled in these groups. The position of both sentences and the 3.5
  // knots and 90.0 degrees of the second do not appear, yet each group counts as a fix.
  EXPECT_EQ(dump("--all '" + path + "'"), std::string(kHeader) +
                                              "081530.000,2024-03-05,,,,,,,\n"
                                              "081531.000,2024-03-05,,,,,,,\n"
                                              "nmeadump: 2 sentences, 0 rejected, 2 fixes\nexit 0\n");
}

// An empty VTG ("$GPVTG,,T,,M,,N,,K,N", a receiver losing its fix) is no motion: the second before
// it keeps the speed and course its own VTG gave.
TEST(Nmeadump, AnEmptyVtgIsNoMotion) {
  const std::string path = writeNmea("empty-vtg.nmea",
                                     "$GPGGA,120000.00,3748.0000,N,12143.0000,W,1,08,1.0,10.0,M,0.0,M,,*78\r\n"
                                     "$GPRMC,120000.00,A,3748.0000,N,12143.0000,W,5.5,265.0,200818,,,A*40\r\n"
                                     "$GPVTG,265.0,T,,M,5.5,N,10.1,K,A*3C\r\n"
                                     "$GPVTG,,T,,M,,N,,K,N*2C\r\n"
                                     "$GPGGA,,,,,,0,,,,,,,,*66\r\n"
                                     "$GPRMC,,V,,,,,,,,,,N*53\r\n");
  // The dash makes the tool read standard input, which the shell connects to the file. The speed
  // is the VTG's own 10.1 km/h and not 5.5 * 1.852 = 10.186 from the RMC. The three rejected
  // sentences are the empty VTG, the empty GGA and the void RMC.
  EXPECT_EQ(dump("- < '" + path + "'"), std::string(kHeader) +
                                            "120000.000,2018-08-20,37.800000000,-121.716666667,10.100,5.500,265.000,10,8\n"
                                            "nmeadump: 6 sentences, 3 rejected, 1 fixes\nexit 0\n");
}

// What cannot be read says why and fails; bad option values are refused; --help answers.
TEST(Nmeadump, ErrorsAndUsage) {
  const std::string folder = std::string(PROJECT_BINARY_DIR) + "/testhome/recorder_link_tests";
  // Exit status 1 means the input could not be read; 2, further down, means a bad option value.
  EXPECT_EQ(dump("'" + folder + "'"), "nmeadump: cannot read " + folder + ": Is a directory\nexit 1\n");
  EXPECT_EQ(dump("'" + folder + "/absent.nmea'"),
            "nmeadump: cannot read " + folder + "/absent.nmea: No such file or directory\nexit 1\n");
  // The dash would be the test's own standard input here, so the value has to be refused before
  // reading starts, or the test could hang.
  EXPECT_EQ(dump("--baud abc -"), "nmeadump: --baud: not a valid value: abc\nexit 2\n");
  EXPECT_EQ(dump("--seconds -5 -"), "nmeadump: --seconds: not a valid value: -5\nexit 2\n");
  const std::string help = dump("--help");
  // Searching backwards from position 0 can match only at the start, so this checks the prefix.
  EXPECT_EQ(help.rfind("usage: nmeadump", 0), 0u) << help;
  EXPECT_NE(help.find("exit 0"), std::string::npos) << help;
}

TEST(Nmeadump, ReadsASerialPort) {
  serialtest::Pty pty;
  ASSERT_TRUE(pty.ok());
  std::string csv;
  // The tool runs in a thread because run blocks until it ends, which --seconds 3 brings about.
  // The thread writes csv, so the test must not read it before the join.
  std::thread tool([&] { csv = run(std::string("'") + NMEADUMP_PATH + "' --baud 38400 --seconds 3 '" + pty.path() + "' 2>/dev/null"); });
  // The tool has the port once the line runs at its speed; its purge follows right after.
  for (int i = 0; i < 500 && serialtest::probeLine(pty.master()).baud != 38400; ++i) std::this_thread::sleep_for(10ms);
  // An EXPECT and not an ASSERT: returning early would destroy a thread that is not joined, which
  // ends the whole program.
  EXPECT_EQ(serialtest::probeLine(pty.master()).baud, 38400);
  // Gives the purge time to finish, since bytes written before it would be thrown away. The wait
  // must stay well below the tool's three seconds.
  std::this_thread::sleep_for(300ms);
  EXPECT_TRUE(pty.writeMaster("$GPGGA,081522,4152.500,N,08737.250,W,1,05,1.2,180.6,M,-33.9,M,,*7A\r\n"
                              "$GPGGA,081523,4152.500,N,08737.250,W,1,05,1.2,180.6,M,-33.9,M,,*7B\r\n"));
  tool.join();
  // The second row shows that the last position is printed when time runs out, with no later
  // sentence to complete it.
  EXPECT_EQ(csv, std::string(kHeader) +
                     "081522.000,,41.875000000,-87.620833333,,,,180,5\n"
                     "081523.000,,41.875000000,-87.620833333,,,,180,5\n");
}

}  // namespace
