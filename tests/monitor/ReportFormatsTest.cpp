/*
 * Pins down the exact bytes a finished session turns into: the log entry, the UTF-8 text and the
 * JSON object. Each test fills a Session, turns it into a RunReport with ReportOf, and compares
 * the writers' output with literals. The ISO time helper and the JSON writer are also tested on
 * their own. Where the expected text depends on the time zone, ScopedZone has to be in place
 * before the times are made or formatted.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "monitor/JsonWriter.h"
#include "monitor/MonitorLog.h"
#include "monitor/ReportJson.h"
#include "monitor/ReportText.h"
#include "monitor/RunReport.h"
#include "monitor/Session.h"
#include "platform/TimeText.h"
#include "tests/Japanese.h"
#include "tests/ScopedEnv.h"
#include "tests/TempDir.h"

namespace tolmi {
namespace {

using testing::J;
using testing::LocalTime;

// The time zone of one test, read again by the C library as it is set and put back.
class ScopedZone {
  public:
    // The variable has to be set before tzset(), which reads TZ at the moment of the call.
    explicit ScopedZone(const char* zone) {
        env_.emplace("TZ", zone);
        ::tzset();
    }
    // The same order in reverse: the old value of TZ goes back first, then tzset() picks it up, so
    // later tests see the zone they started with.
    ~ScopedZone() {
        env_.reset();
        ::tzset();
    }

  private:
    // Optional so that the destructor can end it before its call of tzset(). A plain member would
    // be destroyed only after the destructor body, and the C library would keep the test's zone.
    std::optional<testing::ScopedEnv> env_;
};

// A session without rows, and with its moments known only as display texts. startSeconds and
// stopSeconds are left alone, which the JSON shows as null; a test that needs real moments sets
// them itself.
Session StoppedSession() {
    Session s;
    s.pattern = "c:\\windows\\*.ini";
    s.dirPart = "c:\\windows\\";
    s.startTime = "07/14(Fri) 09:05";
    s.stopTime = "07/14(Fri) 10:30";
    return s;
}

// CP932 bytes written out, so the expected text does not come from the code under test.
const std::string kWave = "\x20\x81\x60\x20";
const std::string kTarget = "\x91\xce\x8f\xdb\x83\x74\x83\x40\x83\x43\x83\x8b\x3a\x20";
const std::string kAdded = "\x92\xc7\x89\xc1";
const std::string kUpdated = "\x8d\x58\x90\x56";
// The parentheses matter: with braces the initializer list constructor would win and give the two
// characters 'N' (78) and '-'.
const std::string kRule(78, '-');

TEST(ReportFormatsTest, TheLogFormIsTheLogEntryAndTheTextIsItsLinesInUtf8) {
    Session session = StoppedSession();
    session.rows.Append(RowKind::Updated, 0, "win.ini", LocalTime(1995, 7, 14, 10, 12, 13),
                        "/w/WIN.INI");
    session.rows.Append(RowKind::Added, 0, J("ソフト.ini"), LocalTime(1995, 7, 14, 10, 0, 1),
                        "/w/ソフト.ini");
    // Marks the second row, since indices start at 0. Its kind is then printed as "***" in both
    // forms, although it was appended as Added.
    session.rows.Mark(1);
    const RunReport report = ReportOf(session);

    // The log entry of the session and the report's log form are one writer's bytes.
    EXPECT_EQ(ReportLogText(report), LogEntryText(session));
    EXPECT_EQ(ReportLogText(report),
              "07/14(Fri) 09:05" + kWave + "07/14(Fri) 10:30\r\n" + kTarget +
                  "c:\\windows\\*.ini\r\n  " + kUpdated + "\twin.ini\t95/07/14 10:12:13\r\n" +
                  "  *** \t" + J("ソフト.ini") + "\t95/07/14 10:00:01\r\n" + kRule + "\r\n");
    // Same lines as the log form, with line feeds alone in place of CR LF and the names converted
    // from CP932.
    EXPECT_EQ(ReportPlainText(report),
              "07/14(Fri) 09:05 ～ 07/14(Fri) 10:30\n対象ファイル: c:\\windows\\*.ini\n"
              "  更新\twin.ini\t95/07/14 10:12:13\n  *** \tソフト.ini\t95/07/14 10:00:01\n" +
                  std::string(78, '-') + "\n");

    // Without rows the list is not left empty: one line saying that nothing changed stands between
    // the header and the rule.
    const RunReport none = ReportOf(StoppedSession());
    EXPECT_EQ(ReportPlainText(none),
              "07/14(Fri) 09:05 ～ 07/14(Fri) 10:30\n対象ファイル: "
              "c:\\windows\\*.ini\n  変更なし\n" +
                  std::string(78, '-') + "\n");
}

TEST(ReportFormatsTest, TheJsonObjectHasEveryMemberInItsOrder) {
    // Set before the first LocalTime call, so that the literals below hold on any host. 2024-02-01
    // 08:00:00 at nine hours east is 1706742000 seconds, which the row shows as mtime_ns with nine
    // more zeros.
    ScopedZone zone("JST-9");
    Session session = StoppedSession();
    session.startSeconds = LocalTime(2024, 3, 1, 14, 2, 0);
    session.stopSeconds = LocalTime(2024, 3, 1, 14, 30, 5);
    session.rows.Append(RowKind::Deleted, 0, "old.ini", LocalTime(2024, 2, 1, 8, 0, 0),
                        "/w/old.ini");
    // An unfinished start search is enough to make the whole report incomplete, and its failure
    // text becomes the one entry of incomplete_why.
    session.start.complete = false;
    session.start.failure = "EIO";
    RunReport report = ReportOf(session, {{"c:\\windows\\win.ini", 12, {}},
                                          {"c:\\config.sys", 0, "c:\\config.sys: EACCES"}});
    report.unreadable = {"a.ini: EACCES"};
    EXPECT_EQ(
        ReportJson(report),
        "{\"format\":\"tolmi-report\",\"version\":1,\"field\":\"c:\\\\windows\\\\*.ini\","
        "\"dir_part\":\"c:\\\\windows\\\\\",\"start_time\":\"07/14(Fri) 09:05\","
        "\"stop_time\":\"07/14(Fri) 10:30\",\"start\":\"2024-03-01T14:02:00+09:00\","
        "\"stop\":\"2024-03-01T14:30:05+09:00\",\"rows\":[{\"kind\":\"deleted\",\"name\":"
        "\"old.ini\",\"time\":\"24/02/01 08:00:00\",\"mtime_ns\":1706742000000000000,"
        "\"host_path\":\"/w/old.ini\",\"tags\":[]}],\"sysfiles\":[{\"file\":"
        "\"c:\\\\windows\\\\win.ini\",\"line\":12},{\"file\":\"c:\\\\config.sys\",\"line\":null,"
        "\"problem\":\"c:\\\\config.sys: EACCES\"}],\"excludes\":[],\"excluded\":[],"
        "\"unreadable\":[\"a.ini: EACCES\"],\"incomplete\":true,\"incomplete_why\":[\"EIO\"]}\n");

    // A run whose moments are not known in full says so rather than inventing the epoch.
    const std::string unknown = ReportJson(ReportOf(StoppedSession()));
    EXPECT_NE(unknown.find("\"start\":null,\"stop\":null"), std::string::npos) << unknown;
}

struct RowCase {
    const char* what;
    std::string name;      // CP932, as listed
    std::string hostPath;  // bytes
    std::string expected;  // the row's members after "kind"
};

TEST(ReportFormatsTest, NamesAndHostPathsAreEscapedExactly) {
    // A fixed moment whose nanoseconds, 10^18, still fit in 64 bits. The zone is not fixed in this
    // test, so the expected time text is asked from SnapshotTimeText.
    const std::int64_t t = 1'000'000'000;
    // Bytes that cannot be shown are treated differently on each side. A host path that is not
    // UTF-8 is replaced by "host_path_hex", while a name without a Unicode form keeps "name" with
    // U+FFFD and gains "name_hex" beside it. The second byte of ソ in CP932 is 0x5C, the ASCII
    // backslash, so escaping has to work on decoded characters; escaping the raw bytes would break
    // that name.
    const std::vector<RowCase> cases = {
        {"markup", "<script>.ini", "/w/<script>.ini",
         R"("name":"\u003cscript\u003e.ini","time":")" + SnapshotTimeText(t) +
             R"(","mtime_ns":1000000000000000000,"host_path":"/w/\u003cscript\u003e.ini")"},
        {"ampersand and quote", "a&b\".ini", "/w/a&b\".ini",
         R"("name":"a\u0026b\".ini","time":")" + SnapshotTimeText(t) +
             R"(","mtime_ns":1000000000000000000,"host_path":"/w/a\u0026b\".ini")"},
        {"a tab and a control byte in the host name", "a?b?.ini", "/w/a\tb\x01.ini",
         R"("name":"a?b?.ini","time":")" + SnapshotTimeText(t) +
             R"(","mtime_ns":1000000000000000000,"host_path":"/w/a\tb\u0001.ini")"},
        {"Japanese", J("ソフト.ini"), "/w/ソフト.ini",
         R"("name":"ソフト.ini","time":")" + SnapshotTimeText(t) +
             R"(","mtime_ns":1000000000000000000,"host_path":"/w/ソフト.ini")"},
        {"a host name that is CP932, not UTF-8", J("ソフト.ini"), "/w/" + J("ソフト.ini"),
         R"("name":"ソフト.ini","time":")" + SnapshotTimeText(t) +
             R"(","mtime_ns":1000000000000000000,"host_path_hex":"2f772f835c837483672e696e69")"},
        {"a raw CP932 byte without a Unicode form", "\x85\x40.ini", "/w/x.ini",
         "\"name\":\"\xEF\xBF\xBD.ini\",\"name_hex\""
         R"(:"85402e696e69","time":")" +
             SnapshotTimeText(t) + R"(","mtime_ns":1000000000000000000,"host_path":"/w/x.ini")"},
        {"a line separator", "x.ini", "/w/a\xE2\x80\xA8.ini",
         R"("name":"x.ini","time":")" + SnapshotTimeText(t) +
             R"(","mtime_ns":1000000000000000000,"host_path":"/w/a\u2028.ini")"},
    };
    for (const RowCase& c : cases) {
        Session session = StoppedSession();
        session.rows.Append(RowKind::Added, 0, c.name, t, c.hostPath);
        const std::string json = ReportJson(ReportOf(session));
        // Closing with the tags pins the end of the row, so an unexpected member after the host
        // path would make the search fail.
        const std::string row = "{\"kind\":\"added\"," + c.expected + ",\"tags\":[]}";
        EXPECT_NE(json.find(row), std::string::npos) << c.what << "\n" << json << "\n" << row;
        // Nothing but printable ASCII and whole UTF-8 characters, and no raw markup.
        for (char ch : json.substr(0, json.size() - 1)) {
            // Where char is signed, the bytes of a UTF-8 character would be negative and fail the
            // lower bound. The loop leaves out the last byte, the line feed that ends the object.
            const auto b = static_cast<unsigned char>(ch);
            EXPECT_TRUE(b >= 0x20 && b != 0x7F && b != '<' && b != '>' && b != '&') << c.what;
        }
    }
}

TEST(ReportFormatsTest, TagsSayWhatTheRowDoesNotShow) {
    Session session = StoppedSession();
    const std::int64_t t = LocalTime(2024, 3, 1, 9, 0, 0);
    // The start listed win.ini with the time it has now: only its content changed.
    session.start.entries.emplace_back("win.ini", "WIN.INI", t);
    session.rows.Append(RowKind::Updated, 0, "win.ini", t, "/w/WIN.INI");
    // The listed name has '?' where the host name has a control byte. That alone earns no tag: the
    // row's only tag, "done", comes from the mark set next.
    session.rows.Append(RowKind::Added, 0, "a?.ini", t, "/w/a\x01.ini");
    session.rows.Mark(1);
    const RunReport report = ReportOf(session);
    ASSERT_EQ(report.rows.size(), 2u);
    EXPECT_EQ(report.rows[0].Tags(), (std::vector<std::string>{"content"}));
    EXPECT_EQ(report.rows[1].Tags(), (std::vector<std::string>{"done"}));
    // The path keeps the host's spelling, not the lower-case name the row is listed under.
    EXPECT_EQ(report.RelativePath(report.rows[0]), "WIN.INI");
}

TEST(ReportFormatsTest, IsoTimesCarryTheZoneOffset) {
    struct Case {
        const char* zone;
        const char* expected;
    };
    // POSIX zone strings count hours west of Greenwich, so their sign is the opposite of the
    // printed offset: "JST-9" gives +09:00. With "NST+3:30", 01:46:40 less three and a half hours
    // is 22:16:40 on the day before, so the date has to move too.
    for (const Case& c :
         {Case{"UTC0", "2001-09-09T01:46:40+00:00"}, Case{"JST-9", "2001-09-09T10:46:40+09:00"},
          Case{"NST+3:30", "2001-09-08T22:16:40-03:30"}}) {
        ScopedZone zone(c.zone);
        EXPECT_EQ(IsoTimeText(1'000'000'000), c.expected) << c.zone;
    }
}

TEST(ReportFormatsTest, TheJsonWriterSeparatesAndNestsValues) {
    JsonWriter json;
    json.BeginObject()
        .Key("a")
        .BeginArray()
        .Number(-1)
        .Bool(true)
        .Null()
        .BeginObject()
        .EndObject()
        .EndArray()
        .Key("b")
        .Utf8("x\x80y\x7F")
        .EndObject();
    EXPECT_EQ(json.Text(), "{\"a\":[-1,true,null,{}],\"b\":\"x\\ufffdy\\u007f\"}\n");
    // The length is given because the first byte is zero and would otherwise end the string at
    // once. Each byte gives two digits, 0xFF included.
    EXPECT_EQ(JsonWriter::Hex(std::string_view("\x00\xff\x10", 3)), "00ff10");
}

}  // namespace
}  // namespace tolmi
