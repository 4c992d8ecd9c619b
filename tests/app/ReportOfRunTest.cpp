/*
 * Drives one monitoring run over a temporary drive and checks the forms of its report against the
 * log, the files on disk and the copies in the store. The first ToggleMonitoring records the
 * start, the files are then changed, and the second call stops the run. ReportOf turns the stopped
 * session into a RunReport, from which the log text, JSON, diff and page are made. The last two
 * also need the row contents read back through the store. The clock and the answers to boxes are
 * scripted, so they must be set before the call that uses them.
 */
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdlib>
#include <string>

#include "app/MonitoringRun.h"
#include "monitor/ReportJson.h"
#include "monitor/ReportText.h"
#include "monitor/RunReport.h"
#include "monitor/Services.h"
#include "monitor/Session.h"
#include "platform/FileSystem.h"
#include "platform/HostCompressedFiles.h"
#include "platform/Profile.h"
#include "platform/TimeText.h"
#include "platform/scripted/Scripted.h"
#include "store/ReportHtml.h"
#include "store/RunContents.h"
#include "store/RunStore.h"
#include "store/UnifiedDiff.h"
#include "tests/TempDir.h"
#include "tests/TestMachine.h"

namespace tolmi {
namespace {

using testing::LocalTime;
using testing::TempDir;

// Seconds, as the mtime_ns check multiplies them by 1'000'000'000. Files present at the start get
// kOld and those written during the run get kNew.
const std::int64_t kOld = LocalTime(1995, 7, 14, 9, 5, 7);
const std::int64_t kNew = LocalTime(1995, 7, 15, 18, 30, 0);

// A whole run through the real steps, with the store and the log, and its report taken the
// way a front end without a window takes it.
class ReportOfRunTest : public ::testing::Test, protected testing::StoredMachine {
  protected:
    // The time is set after the write, because writing would put the current time on the file.
    // Calling it again with the same name replaces the content.
    std::string Win(const std::string& name, const std::string& bytes, std::int64_t time) {
        const std::string path = tmp.File("c/WINDOWS/" + name, bytes);
        TempDir::SetTime(path, time);
        return path;
    }
};

TEST_F(ReportOfRunTest, TheReportOfARealRunMatchesItsLogItsFilesAndItsCopies) {
    // WIN.INI has CRLF line ends and SYSTEM.INI plain LF, so the diff has to carry both unchanged.
    const std::string winIni = Win("WIN.INI", "[windows]\r\nload=\r\nrun=\r\n", kOld);
    const std::string systemIni = Win("SYSTEM.INI", "[boot]\nshell=progman.exe\n", kOld);
    Win("CONTROL.INI", "[current]\r\n", kOld);
    // The file and its backup path share index 2 with options.backup below.
    paths.systemFiles[2] = {"C:\\WINDOWS\\WIN.INI", "C:\\TOLMI\\win.BAK"};
    paths.logFilePath = "C:\\TOLMI\\TOLMILOG.TXT";
    options.backup[2] = true;
    options.logAtStop = true;

    clock.now = LocalTime(2024, 3, 1, 14, 2, 0);
    ToggleMonitoring(session, options, paths, "C:\\WINDOWS\\*.INI", services);
    ASSERT_FALSE(session.idle);

    // The changed `load=` is the second line of the file, which is the line number 2 expected in
    // sysfiles later.
    Win("WIN.INI", "[windows]\r\nload=setup.exe\r\nrun=\r\n", kNew);
    // Ends without a line break on purpose of the check: patch must reproduce the missing final
    // newline too.
    Win("SYSTEM.INI", "[boot]\nshell=progman.exe\n[386Enh]\ndevice=x.386", kNew);
    Win("SETUP.INI", "[setup]\n", kNew);
    std::remove(tmp.File("c/WINDOWS/CONTROL.INI").c_str());
    clock.now = LocalTime(2024, 3, 1, 14, 31, 0);
    box.answers = {mb::kIdNo};  // not the editor for the changed WIN.INI
    ToggleMonitoring(session, options, paths, "C:\\WINDOWS\\*.INI", services);
    ASSERT_TRUE(session.idle);

    const RunReport report = ReportOf(session, StartupFileChanges(session, paths, fs));
    ASSERT_EQ(report.rows.size(), 4u);

    // The log form is the window's own log entry of this run, byte for byte.
    EXPECT_EQ(ReportLogText(report), TempDir::Read(tmp / "c/TOLMI/TOLMILOG.TXT"));
    EXPECT_EQ(ReportPlainText(report), Utf8Lines(ReportLogText(report)));

    const std::string json = ReportJson(report);
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(json), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << json;
    const QJsonObject o = doc.object();
    EXPECT_EQ(o["format"].toString(), "tolmi-report");
    EXPECT_EQ(o["version"].toInt(), kReportJsonVersion);
    // The pattern was given in upper case and is reported in lower case.
    EXPECT_EQ(o["field"].toString(), "c:\\windows\\*.ini");
    EXPECT_EQ(o["start_time"].toString().toStdString(),
              RunTimeText(LocalTime(2024, 3, 1, 14, 2, 0)));
    EXPECT_EQ(o["start"].toString().toStdString(), IsoTimeText(LocalTime(2024, 3, 1, 14, 2, 0)));
    EXPECT_EQ(o["stop"].toString().toStdString(), IsoTimeText(LocalTime(2024, 3, 1, 14, 31, 0)));
    const QJsonArray rows = o["rows"].toArray();
    ASSERT_EQ(rows.size(), 4);
    // Three parallel arrays in row order: updated rows first, then the added one, then the deleted
    // one. The name is in lower case while the host path keeps the case on disk.
    const char* kinds[] = {"updated", "updated", "added", "deleted"};
    const char* names[] = {"win.ini", "system.ini", "setup.ini", "control.ini"};
    const char* hosts[] = {"WIN.INI", "SYSTEM.INI", "SETUP.INI", "CONTROL.INI"};
    for (int i = 0; i < 4; ++i) {
        const QJsonObject row = rows[i].toObject();
        EXPECT_EQ(row["kind"].toString(), kinds[i]);
        EXPECT_EQ(row["name"].toString(), names[i]);
        EXPECT_EQ(row["host_path"].toString().toStdString(), tmp / "c/WINDOWS/" + hosts[i]);
        // Row 3 is the deleted CONTROL.INI, which keeps its time from the start. The products are
        // near 8e17, beyond what a double holds exactly, so the value is read as an integer.
        EXPECT_EQ(row["mtime_ns"].toInteger(), (i == 3 ? kOld : kNew) * 1'000'000'000);
    }
    const QJsonArray sysfiles = o["sysfiles"].toArray();
    ASSERT_EQ(sysfiles.size(), 1);
    EXPECT_EQ(sysfiles[0].toObject()["file"].toString(), "C:\\WINDOWS\\WIN.INI");
    EXPECT_EQ(sysfiles[0].toObject()["line"].toInt(), 2);
    EXPECT_EQ(o["incomplete"].toBool(), false);

    // The unified diff, applied with the real patch to the before-copies the store kept,
    // gives the state at the stop byte for byte.
    const RowContentsOf contents = StoredRowContents(session, paths, services);
    // An added file has no copy from the start; a deleted one is no file at the stop.
    EXPECT_FALSE(contents(2).before);
    EXPECT_EQ(contents(2).after, "[setup]\n");
    EXPECT_EQ(contents(3).before, "[current]\r\n");
    EXPECT_FALSE(contents(3).after);
    const std::string diff = UnifiedDiff(report, contents);
    EXPECT_NE(diff.find("--- WIN.INI\n"), std::string::npos) << diff;
    EXPECT_NE(diff.find("--- SYSTEM.INI\n"), std::string::npos) << diff;
    // The skip leaves the test at once, so the patch and page checks below run only where patch is
    // installed.
    if (std::system("command -v patch >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "patch is not installed";
    const std::string before = tmp.Dir("before");
    // Rows 0 and 1 are the updated files, the ones with content on both sides.
    for (std::size_t i = 0; i < 2; ++i) {
        const RowContents c = contents(i);
        ASSERT_TRUE(c.before && c.after) << i;
        TempDir::Write(before + "/" + report.RelativePath(report.rows[i]), *c.before);
    }
    TempDir::Write(tmp / "run.patch", diff);
    // The headers name files without a directory, hence the cd and -p0. --batch keeps patch from
    // stopping to ask a question.
    ASSERT_EQ(std::system(("cd '" + before + "' && patch -p0 -s --batch -i '" + tmp / "run.patch" +
                           "' >/dev/null 2>&1")
                              .c_str()),
              0)
        << diff;
    // The files on the drive have not been touched since the stop, so they serve as the expected
    // result.
    EXPECT_EQ(TempDir::Read(before + "/WIN.INI"), TempDir::Read(winIni));
    EXPECT_EQ(TempDir::Read(before + "/SYSTEM.INI"), TempDir::Read(systemIni));

    // The page carries the two line diffs from the same copies.
    const std::string html = ReportHtml(report, contents);
    // Only the new part of the line is marked; `load=` is common to both versions and stays
    // outside.
    EXPECT_NE(html.find("load=<mark>setup.exe</mark>"), std::string::npos);
    EXPECT_NE(html.find("device=x.386"), std::string::npos);
}

}  // namespace
}  // namespace tolmi
