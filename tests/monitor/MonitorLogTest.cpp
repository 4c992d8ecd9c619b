/*
 * Checks, byte for byte, what a run leaves in the log. The fixture fills a session and the log
 * path by hand, so no monitoring happens here; AppendLogEntry or AppendUnstoppedLogEntry then
 * writes through the services to a temporary drive, and the file is read back from the host. An
 * entry is a time line, a target line, the rows or one line in their place, and a rule. Messages
 * to the user land in the box, which stays empty unless writing fails.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "monitor/MonitorLog.h"
#include "monitor/Texts.h"
#include "tests/TempDir.h"
#include "tests/TestMachine.h"

namespace tolmi {
namespace {

using testing::TempDir;

// CP932 bytes written out, so the expected entry does not come from the code under test.
const std::string kWave = "\x20\x81\x60\x20";
const std::string kTarget = "\x91\xce\x8f\xdb\x83\x74\x83\x40\x83\x43\x83\x8b\x3a\x20";
const std::string kNoChange = "\x20\x20\x95\xcf\x8d\x58\x82\xc8\x82\xb5";
const std::string kAdded = "\x92\xc7\x89\xc1";
const std::string kDeleted = "\x8d\xed\x8f\x9c";
const std::string kUpdated = "\x8d\x58\x90\x56";
// Round brackets matter: with braces the initializer-list constructor would be chosen and give two
// characters instead of 78 hyphens.
const std::string kRule(78, '-');

// Starts each test with a session that has times and a pattern but no rows, and with a directory
// for the log but no log file in it.
class MonitorLogTest : public ::testing::Test, protected testing::TestMachine {
  protected:
    MonitorLogTest() {
        tmp.Dir("c/tolmi");
        model.paths.logFilePath = "C:\\TOLMI\\TOLMILOG.TXT";
        model.session.startTime = "07/14(Fri) 09:05";
        model.session.stopTime = "07/14(Fri) 10:30";
        model.session.pattern = "c:\\windows\\*.ini";
    }

    // Reads the host file itself, so the CR LF line ends are compared as they lie on disk.
    std::string Log() const { return TempDir::Read(tmp / "c/tolmi/TOLMILOG.TXT"); }
};

// Time line, target line, three rows and the rule: 2 + 3 + 1 = 6 lines. The rows come out in the
// order they were appended, not grouped by kind, and their host paths do not appear.
TEST_F(MonitorLogTest, ThreeRowsMakeSixLinesAndCreateTheLog) {
    model.session.rows.Append(RowKind::Deleted, 0, "old.ini",
                              testing::LocalTime(1995, 7, 14, 9, 0, 0), "/w/old.ini");
    model.session.rows.Append(RowKind::Added, 0, "new.ini",
                              testing::LocalTime(1995, 7, 14, 10, 0, 1), "/w/new.ini");
    model.session.rows.Append(RowKind::Updated, 0, "win.ini",
                              testing::LocalTime(1995, 7, 14, 10, 12, 13), "/w/WIN.INI");
    // Without this the test could pass on a log that was there before, and would not show that
    // appending creates it.
    ASSERT_FALSE(std::filesystem::exists(tmp / "c/tolmi/TOLMILOG.TXT"));

    AppendLogEntry(model.session, model.paths, services);

    EXPECT_EQ(Log(), "07/14(Fri) 09:05" + kWave + "07/14(Fri) 10:30\r\n" + kTarget +
                         "c:\\windows\\*.ini\r\n"
                         "  " +
                         kDeleted +
                         "\told.ini\t95/07/14 09:00:00\r\n"
                         "  " +
                         kAdded +
                         "\tnew.ini\t95/07/14 10:00:01\r\n"
                         "  " +
                         kUpdated + "\twin.ini\t95/07/14 10:12:13\r\n" + kRule + "\r\n");
    EXPECT_TRUE(box.shown.empty());
}

// Looks at the text alone, without writing a file: with no rows the entry still has four lines.
TEST_F(MonitorLogTest, EmptyReportWritesNoChange) {
    EXPECT_EQ(LogEntryText(model.session), "07/14(Fri) 09:05" + kWave + "07/14(Fri) 10:30\r\n" +
                                               kTarget + "c:\\windows\\*.ini\r\n" + kNoChange +
                                               "\r\n" + kRule + "\r\n");
}

// A run the closing could not stop: the close time ends the time line, and one line of
// the reason, its lines joined by blanks, stands in place of the rows.
TEST_F(MonitorLogTest, ARunLeftOpenAtTheCloseLogsItsReasonInOneLine) {
    // Differs from the fixture's stop time of 10:30, so the 11:45 expected below can only come
    // from the clock.
    clock.now = testing::LocalTime(1995, 7, 14, 11, 45, 0);
    // A row of the start listing is still in the session; it must not reach the log.
    model.session.rows.Append(RowKind::Listing, 1, "win.ini",
                              testing::LocalTime(1995, 7, 14, 9, 0, 0), "/w/WIN.INI");
    AppendUnstoppedLogEntry(model.session, model.paths, services,
                            "\x93\xc7\x82\xdf\x82\xdc\x82\xb9\x82\xf1:\nc:\\windows\\*.ini\nEIO");

    EXPECT_EQ(Log(), "07/14(Fri) 09:05" + kWave + "07/14(Fri) 11:45\r\n" + kTarget +
                         "c:\\windows\\*.ini\r\n"
                         "  \x93\xc7\x82\xdf\x82\xdc\x82\xb9\x82\xf1: c:\\windows\\*.ini EIO\r\n" +
                         kRule + "\r\n");
    EXPECT_TRUE(box.shown.empty());
}

// The first entry is written while the session has no rows, the second after one was added, so
// both forms of an entry stand behind the old line and neither overwrites what came before.
TEST_F(MonitorLogTest, EntriesFollowEarlierLinesOfTheLog) {
    tmp.File("c/tolmi/TOLMILOG.TXT", "earlier entry\r\n");
    AppendLogEntry(model.session, model.paths, services);
    model.session.startTime = "07/14(Fri) 11:00";
    model.session.stopTime = "07/14(Fri) 11:01";
    model.session.rows.Append(RowKind::Added, 0, "a.ini",
                              testing::LocalTime(1995, 7, 14, 11, 0, 30), "/w/a.ini");
    AppendLogEntry(model.session, model.paths, services);

    std::string first = "07/14(Fri) 09:05" + kWave + "07/14(Fri) 10:30\r\n" + kTarget +
                        "c:\\windows\\*.ini\r\n" + kNoChange + "\r\n" + kRule + "\r\n";
    std::string second = "07/14(Fri) 11:00" + kWave + "07/14(Fri) 11:01\r\n" + kTarget +
                         "c:\\windows\\*.ini\r\n  " + kAdded + "\ta.ini\t95/07/14 11:00:30\r\n" +
                         kRule + "\r\n";
    EXPECT_EQ(Log(), "earlier entry\r\n" + first + second);
}

TEST_F(MonitorLogTest, UnwritableLogIsReportedAndChangesNothingElse) {
    // A plain file where the path needs a directory makes the open fail for root too, which a file
    // mode would not.
    tmp.File("c/tolmi/blocker", "not a directory");
    model.paths.logFilePath = "C:\\TOLMI\\blocker\\TOLMILOG.TXT";
    model.session.rows.Append(RowKind::Added, 0, "a.ini",
                              testing::LocalTime(1995, 7, 14, 11, 0, 30), "/w/a.ini");

    AppendLogEntry(model.session, model.paths, services);

    ASSERT_EQ(box.shown.size(), 1u);
    const std::string prefix = T().logFailed + "\nC:\\TOLMI\\blocker\\TOLMILOG.TXT\n";
    // Only the beginning is compared: the reason after it is the system's wording, so the next
    // check asks merely that something follows.
    EXPECT_EQ(box.shown[0].text.substr(0, prefix.size()), prefix);
    EXPECT_GT(box.shown[0].text.size(), prefix.size()) << "the reason is missing";
    EXPECT_EQ(box.shown[0].style, 48);
    // A failed write must cost neither the file in the way nor the rows of the report.
    EXPECT_EQ(TempDir::Read(tmp / "c/tolmi/blocker"), "not a directory");
    EXPECT_EQ(model.session.rows.size(), 1u);
}

}  // namespace
}  // namespace tolmi
