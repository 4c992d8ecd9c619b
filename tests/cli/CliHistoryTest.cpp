/*
 * Runs the real command line program through its history commands and checks exit statuses,
 * printed output and the files it keeps. The tests build their own CliMachine, so each starts with
 * an empty history, and fill it by starting a run, changing files and stopping, mostly through
 * OneRun. Runs are numbered from 1 in the order they are made on that machine, so the order of
 * those calls decides which run "1", "2" or "last" means in later commands. Outputs are compared
 * as text, as parsed JSON or XML, or by handing the diff to patch.
 */
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QXmlStreamReader>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "store/RecordLines.h"
#include "tests/TempDir.h"
#include "tests/cli/CliMachine.h"
#include "tests/cli/CliStep.h"
#include "tests/cli/CliProcess.h"

namespace tolmi {
namespace {

using testing::CliMachine;
using testing::CliProcess;
using testing::ExpectStepGave;
using testing::kNew;
using testing::kOld;
using testing::LocalTime;
using testing::TempDir;
namespace fs = std::filesystem;

// Later than kNew, so a file written with it differs in time from both kOld and kNew; the listings
// show it as 95/08/01 12:00:00.
const std::int64_t kNewer = LocalTime(1995, 8, 1, 12, 0, 0);

// Puts a path in single quotes for the shell, where only the quote itself is special: it closes
// the string, adds an escaped quote and opens it again, so a'b becomes 'a'\''b'.
std::string Quoted(const std::string& path) {
    std::string out = "'";
    for (char c : path) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// One run through the command line: started, changed by `change`, stopped.
void OneRun(const CliMachine& m, const std::function<void()>& change,
            const std::string& field = "c:\\windows\\*.ini") {
    // A failed ASSERT here or below leaves only this function; the calling test goes on with fewer
    // runs than it counts on.
    ASSERT_EQ(m.Cli({"start", "-p", field}).status, 0);
    change();
    const CliProcess stopped = m.Cli({"stop"});
    ASSERT_TRUE(stopped.exited);
    // The status of a stop is built from bits that tell of changes (1 | 4 in the JSON test), so a
    // run with changes does not end with 0. The refusals checked in these tests begin at 16, hence
    // the bound.
    ASSERT_LT(stopped.status, 16) << stopped.err;
}

// Every history command and status in the order a user meets them.
TEST(CliHistoryTest, EveryHistoryCommandGivesItsStatus) {
    // One machine serves the whole table, so the rows depend on their order: those for an empty
    // history must stand before the row whose `before` makes two runs, and the rows after it count
    // on exactly those two.
    CliMachine m;
    using Step = testing::CliStep;
    const std::vector<Step> steps = {
        {"runs of an empty history", {"runs"}, 0, "", ""},
        {"runs as JSON of an empty history",
         {"runs", "--format", "json"},
         0,
         "{\"format\":\"tolmi-runs\",\"version\":1,\"runs\":[]}\n",
         ""},
        {"show of no run", {"show", "1"}, 17, "", "no such run in the history: 1"},
        {"export of the newest of none",
         {"export", "last", "--format", "json"},
         17,
         "",
         "the history of runs is empty"},
        {"compare of none", {"compare", "1", "2"}, 17, "", "no such run in the history"},
        {"runs as a page", {"runs", "--format", "html"}, 16, "", "not a valid value"},
        {"export as the log", {"export", "1", "--format", "log"}, 16, "", "not a valid value"},
        {"show of run 0", {"show", "0"}, 16, "", "not a valid value: 0"},
        {"show of a word", {"show", "first"}, 16, "", "not a valid value: first"},
        {"compare of one run", {"compare", "1"}, 16, "", "a value is missing"},
        {"compare of three runs", {"compare", "1", "2", "3"}, 16, "", "unexpected argument: 3"},
        {"export of nothing", {"export"}, 16, "", "a value is missing"},
        {"runs of two runs",
         {"runs"},
         0,
         "0001\t",
         "",
         [&m] {
             // Run 1: WIN.INI is already there with kOld from the CliMachine constructor, so the
             // run shows it as updated, 更新.
             OneRun(m, [&m] { m.Put("WIN.INI", "[windows]\r\nload=a.exe\r\n", kNew); });
             // Run 2: NEW.INI was not there at the start, so it shows as added, 追加. WIN.INI stays
             // untouched, which is why comparing 1 with 2 gives a "<" line for win.ini and a ">"
             // line for new.ini.
             OneRun(m, [&m] { m.Put("NEW.INI", "n\r\n", kNewer); });
         }},
        {"the newest first", {"runs"}, 0, "0002\t", ""},
        {"show of a kept run", {"show", "1"}, 0, "  更新\twin.ini\t95/07/15 18:30:00\n", ""},
        {"show of the newest", {"show", "last"}, 0, "  追加\tnew.ini\t95/08/01 12:00:00\n", ""},
        {"two runs differ",
         {"compare", "1", "2"},
         1,
         "<\t更新\t95/07/15 18:30:00\twin.ini\t\t\n",
         ""},
        {"a run is the same as itself", {"compare", "2", "2"}, 0, "=\t追加", ""},
        {"compare with the newest", {"compare", "1", "last"}, 1, ">\t\t\tnew.ini\t追加", ""},
        {"compare as JSON",
         {"compare", "1", "2", "--format", "json"},
         1,
         "\"format\":\"tolmi-comparison\"",
         ""},
        {"export as text", {"export", "1", "--format", "text"}, 0, "  更新\twin.ini\t", ""},
        {"export without a format is text", {"export", "1"}, 0, "  更新\twin.ini\t", ""},
        {"export of the diff",
         {"export", "1", "--format", "diff"},
         0,
         "--- WIN.INI\n+++ WIN.INI\n",
         ""},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // Most rows leave `before` empty, and calling an empty std::function throws.
        if (step.before) step.before();
        const CliProcess p = m.Cli(step.args);
        // When the process ends by a signal, status holds the signal's number, which could pass
        // for an exit status. The ASSERT also ends the table, since later rows build on earlier
        // ones.
        ASSERT_TRUE(p.exited);
        ExpectStepGave(step, p);
    }
}

// The JSON of a kept run is the object the stop printed for it, byte for byte, with the
// modification times in full; the list of runs names it.
TEST(CliHistoryTest, TheExportedJsonIsTheStopsOwn) {
    CliMachine m;
    // Started without -p: the list further down shows that the field is then c:\windows\*.ini.
    ASSERT_EQ(m.Cli({"start"}).status, 0);
    m.Put("WIN.INI", "[windows]\r\nload=setup.exe\r\n", kNew);
    // A quarter of a second past kNew, for access and modification time alike. It is set after
    // Put, which sets the file's time itself.
    const timespec times[2] = {{static_cast<time_t>(kNew), 250'000'000},
                               {static_cast<time_t>(kNew), 250'000'000}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (m.win + "/WIN.INI").c_str(), times, 0), 0);
    // The second byte of this name is 0x5C, the code of a backslash, so splitting the path byte by
    // byte at backslashes would cut the name in two.
    m.Put("\x95\x5c.INI", "n\r\n", kNew);  // 表.INI, not UTF-8 on the host
    const CliProcess stopped = m.Cli({"stop", "--format", "json"});
    // Both bits are set, 5 in all, for a run with one file updated and one added.
    ASSERT_EQ(stopped.status, 1 | 4) << stopped.err;
    // Nanoseconds fill nine digits, so writing 250000000 straight after the seconds gives the same
    // number as kNew * 1000000000 + 250000000.
    EXPECT_NE(stopped.out.find("\"mtime_ns\":" + std::to_string(kNew) + "250000000"),
              std::string::npos)
        << stopped.out;
    EXPECT_EQ(m.Cli({"export", "1", "--format", "json"}).out, stopped.out);
    EXPECT_EQ(m.Cli({"show", "1", "--format", "json"}).out, stopped.out);
    EXPECT_EQ(m.Cli({"show", "last", "--format", "json"}).out, stopped.out);
    // The text of the kept run is the text the stop would have printed.
    EXPECT_EQ(m.Cli({"export", "1"}).out, m.Cli({"show", "last"}).out);

    const CliProcess runs = m.Cli({"runs", "--format", "json"});
    ASSERT_EQ(runs.status, 0);
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(runs.out), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << runs.out;
    const QJsonArray list = doc.object()["runs"].toArray();
    ASSERT_EQ(list.size(), 1);
    const QJsonObject run = list[0].toObject();
    EXPECT_EQ(run["run"].toInt(), 1);
    EXPECT_FALSE(run["damaged"].toBool());
    EXPECT_EQ(run["field"].toString(), "c:\\windows\\*.ini");
    EXPECT_EQ(run["owner"].toString(), "cli");
    EXPECT_EQ(run["added"].toInt(), 1);
    EXPECT_EQ(run["updated"].toInt(), 1);
    EXPECT_EQ(run["deleted"].toInt(), 0);
    EXPECT_FALSE(run["pinned"].toBool());
    // run -- CMD keeps the command in the run.
    ASSERT_EQ(m.Cli({"run", "--", "/bin/sh", "-c", "true"}).status, 0);
    // The list puts the newest run first, so element 0 is now the run just made with a command and
    // the earlier one has moved to element 1.
    const QJsonDocument again =
        QJsonDocument::fromJson(QByteArray::fromStdString(m.Cli({"runs", "--format", "json"}).out));
    const QJsonArray command = again.object()["runs"].toArray()[0].toObject()["command"].toArray();
    ASSERT_EQ(command.size(), 3);
    EXPECT_EQ(command[0].toString(), "/bin/sh");
    EXPECT_EQ(command[2].toString(), "true");
}

// The page of a kept run parses, holds no script and no link, and shows every name as text.
TEST(CliHistoryTest, TheExportedPageHoldsNoScriptAndShowsEveryNameAsText) {
    CliMachine m;
    // The markup characters reach the page by two ways, through file names and through a changed
    // line of WIN.INI, and both must come out escaped.
    OneRun(m, [&m] {
        m.Put("WIN.INI", "[windows]\r\nload=<script>alert(1)</script>\r\n", kNew);
        m.Put("<script>.ini", "x\n", kNew);
        m.Put("a&b.ini", "y\n", kNew);
        m.Put("tab\there.ini", "z\n", kNew);
    });
    const CliProcess page = m.Cli({"export", "last", "--format", "html"});
    ASSERT_EQ(page.status, 0) << page.err;
    // Read as strict XML: a bare & or < from a name would be a parse error, and an unescaped
    // <script> would turn up as an element.
    QXmlStreamReader xml(QString::fromStdString(page.out));
    std::vector<std::string> elements;
    std::string text;
    bool links = false;
    // atEnd is also true after a parse error, so the loop ends on a broken page too, and hasError
    // must be asked before the collected results mean anything.
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            elements.push_back(xml.name().toString().toStdString());
            for (const QXmlStreamAttribute& a : xml.attributes()) {
                const QString name = a.name().toString();
                // The prefix "on" catches event handlers such as onclick and onload, which run
                // script without a script element.
                if (name == "href" || name == "src" || name.startsWith("on")) links = true;
            }
        } else if (xml.isCharacters()) {
            // The reader hands text over with its entities resolved, so &lt;script&gt; arrives as
            // <script> and can be compared with the real name. It is appended because text may
            // come in several pieces.
            text += xml.text().toString().toStdString();
        }
    }
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_EQ(std::count(elements.begin(), elements.end(), "script"), 0);
    EXPECT_FALSE(links);
    EXPECT_NE(text.find("<script>.ini"), std::string::npos);
    EXPECT_NE(text.find("a&b.ini"), std::string::npos);
    EXPECT_NE(text.find("load=<script>alert(1)</script>"), std::string::npos);
}

// The unified diff of a kept run, applied with patch to the files as they were at its
// start, gives the files as they were at its stop, byte for byte.
TEST(CliHistoryTest, TheExportedDiffTurnsTheStartIntoTheStop) {
    if (std::system("command -v patch >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "patch is not installed";
    CliMachine m;
    // Written before the run starts, so both files belong to the starting state and the diff must
    // change them, not create them.
    m.Put("CONTROL.INI", "[current]\r\ncolor schemes=Windows\r\n[colors]\r\nback=0\r\n", kOld);
    m.Put("PROTOCOL.INI", "[net]\ndrivers=none", kOld);  // no line end at its end
    // The copy has to be taken before OneRun changes the files; it is the tree that patch works on
    // later.
    const std::string before = m.tmp.Dir("before");
    for (const char* name : {"WIN.INI", "SYSTEM.INI", "CONTROL.INI", "PROTOCOL.INI"})
        fs::copy_file(m.win + "/" + name, before + "/" + name);
    // SYSTEM.INI is left out on purpose, as the unchanged file. PROTOCOL.INI lacks a final line
    // end before and after, so the diff must carry that on both sides.
    std::vector<std::pair<std::string, std::string>> after = {
        {"WIN.INI", "[windows]\r\nload=setup.exe\r\nrun=\r\n"},
        {"CONTROL.INI", "[current]\r\ncolor schemes=Ocean\r\n[colors]\r\nback=0\r\n"},
        {"PROTOCOL.INI", "[net]\ndrivers=ne2000\n[ne2000]\nirq=5"},
    };
    OneRun(m, [&] {
        for (const auto& [name, bytes] : after) m.Put(name, bytes, kNew);
    });
    const CliProcess diff = m.Cli({"export", "1", "--format", "diff"});
    ASSERT_EQ(diff.status, 0) << diff.err;
    TempDir::Write(m.tmp / "run.patch", diff.out);
    // -p0 takes the names in the diff as they stand, such as WIN.INI, relative to the copied
    // directory. --batch keeps patch from asking questions, which would hang the test.
    ASSERT_EQ(std::system(("cd " + Quoted(before) + " && patch -p0 -s --batch -i " +
                           Quoted(m.tmp / "run.patch") + " >/dev/null 2>&1")
                              .c_str()),
              0)
        << diff.out;
    for (const auto& [name, bytes] : after) {
        EXPECT_EQ(TempDir::Read(before + "/" + name), bytes) << name;
    }
    // The run did not touch this file, so patch must leave it as the CliMachine constructor wrote
    // it.
    EXPECT_EQ(TempDir::Read(before + "/SYSTEM.INI"), "[boot]\r\n");
    // The kept run's own copies: the files changed again change nothing in it.
    m.Put("WIN.INI", "rewritten\r\n", kNewer);
    EXPECT_EQ(m.Cli({"export", "1", "--format", "diff"}).out, diff.out);
}

// Runs of two directories are refused with their own status; runs of two fields of one
// directory are compared with the warning.
TEST(CliHistoryTest, RunsOfTwoDirectoriesAreRefusedAndTwoFieldsWarned) {
    CliMachine m;
    // drives.ini maps drive C to the directory c of the temporary tree, so this one is c:\other to
    // the program.
    const std::string other = m.tmp.Dir("c/OTHER");
    TempDir::Write(other + "/A.INI", "a\n");
    // Run 1 watches c:\windows\*.ini, run 2 c:\other\*.ini and run 3 c:\windows\*.txt. Runs 1 and
    // 2 differ in directory, runs 1 and 3 only in pattern.
    OneRun(m, [&m] { m.Put("WIN.INI", "x\r\n", kNew); });
    OneRun(
        m, [&] { TempDir::Write(other + "/B.INI", "b\n"); }, "c:\\other\\*.ini");
    m.Put("README.TXT", "r\n", kOld);
    OneRun(
        m, [&m] { m.Put("SETUP.TXT", "s\n", kNew); }, "c:\\windows\\*.txt");

    const CliProcess refused = m.Cli({"compare", "1", "2"});
    EXPECT_EQ(refused.status, 22);
    EXPECT_NE(refused.err.find("ディレクトリが違うため"), std::string::npos) << refused.err;
    EXPECT_NE(refused.err.find("c:\\other\\"), std::string::npos);
    EXPECT_TRUE(refused.out.empty());

    const CliProcess warned = m.Cli({"compare", "1", "3", "--format", "json"});
    // The warning does not alter the status: 1 still means that the runs differ, as in the table
    // of commands.
    EXPECT_EQ(warned.status, 1);
    const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(warned.out)).object();
    EXPECT_FALSE(o["refused"].toBool());
    ASSERT_EQ(o["warnings"].toArray().size(), 1);
    EXPECT_TRUE(o["warnings"].toArray()[0].toString().contains("パターンが違います"));
}

// A run of the history that does not check out is listed damaged and left alone; the others
// still open.
TEST(CliHistoryTest, ADamagedRunIsShownAndTheOthersStillOpen) {
    CliMachine m;
    OneRun(m, [&m] { m.Put("WIN.INI", "x\r\n", kNew); });
    OneRun(m, [&m] { m.Put("WIN.INI", "y\r\n", kNewer); });
    OneRun(m, [&m] { m.Put("NEW.INI", "z\r\n", kNewer); });
    const std::string runs = m.ProgramDir() + "/runs/";
    const std::string cut = TempDir::Read(runs + "0001/summary");
    // Half of the summary is gone, and with it the checksum line at its end, so run 1 reads as cut
    // short.
    TempDir::Write(runs + "0001/summary", cut.substr(0, cut.size() / 2));
    const std::string summary = TempDir::Read(runs + "0002/summary");
    // The checksum line is the last one; rfind finds it even if the same word stands earlier in
    // the records.
    const std::string body = summary.substr(0, summary.rfind("checksum "));
    // Only the first line changes, to version 7; the rest is kept from its line end on. The
    // records are sealed again so that run 2 is turned down for its version and not for a wrong
    // checksum.
    TempDir::Write(runs + "0002/summary",
                   record_lines::SealRecords("TOLMI-HISTORY 7" + body.substr(body.find('\n'))));

    const CliProcess listed = m.Cli({"runs"});
    // Damaged runs do not make the list itself fail; only opening one does, with 18 for damage and
    // 19 for a newer version.
    EXPECT_EQ(listed.status, 0);
    EXPECT_NE(listed.out.find("0001\t破損 / damaged: 記録が途中で切れています\n"),
              std::string::npos)
        << listed.out;
    EXPECT_NE(listed.out.find("0002\t破損 / damaged: 新しい版のトルミが書いた記録です\n"),
              std::string::npos);
    EXPECT_NE(listed.out.find("0003\t"), std::string::npos);
    const CliProcess json = m.Cli({"runs", "--format", "json"});
    EXPECT_NE(json.out.find("{\"run\":1,\"damaged\":true,\"problem\":"), std::string::npos);

    EXPECT_EQ(m.Cli({"show", "1"}).status, 18);
    const CliProcess later = m.Cli({"show", "2"});
    EXPECT_EQ(later.status, 19);
    EXPECT_NE(later.err.find("another version"), std::string::npos);
    // One damaged side is enough to stop a comparison, though run 3 is sound.
    EXPECT_EQ(m.Cli({"compare", "1", "3"}).status, 18);
    EXPECT_EQ(m.Cli({"show", "3"}).status, 0);
    // The next stop leaves them as they are.
    OneRun(m, [&m] { m.Put("WIN.INI", "w\r\n", kNew); });
    EXPECT_EQ(TempDir::Read(runs + "0001/summary"), cut.substr(0, cut.size() / 2));
    // The new run is number 4: damaged runs keep their numbers, and none is given out again.
    EXPECT_EQ(m.Cli({"show", "4"}).status, 0);
}

}  // namespace
}  // namespace tolmi
