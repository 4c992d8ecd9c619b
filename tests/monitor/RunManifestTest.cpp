/*
 * Holds the text form of a run manifest to its promise from both sides: what ToText writes, Parse
 * has to give back field by field, and what was damaged or edited has to be refused with the right
 * ManifestProblem. The tests share one Sample() full of awkward values and change either the
 * object before it is written or the text afterwards. Text edited by hand goes through Resigned(),
 * because a wrong checksum is a problem of its own and would hide the content checks behind it.
 * Everything happens on strings in memory; the paths are never opened.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "monitor/RunManifest.h"
#include "platform/ContentHash.h"

namespace tolmi {
namespace {

using namespace std::string_literals;

// A run with every kind of record and fields that need care: blanks, tabs, line feeds, "%",
// empty texts, CP932 with a 0x5C trail byte, host names that are no CP932.
RunManifest Sample() {
    RunManifest m;
    m.pattern = "c:\\windows\\*.ini";
    m.startTime = "07/14(Fri) 09:05";
    m.startSeconds = 805'680'300;
    m.backupStamps = {"95/07/14 09:00:00", "", "100% sure", "a\tb"};
    m.limits = {true, 1000, 5000};
    const std::string dir = "/home/user/.wine/drive_c/windows/";
    // Names stand in descending byte order, 0x95 before "w", "s" and "l", which is the order Parse
    // insists on. Several numbers sit at the edge of their range: a time before 1970, the last
    // valid nanosecond 999'999'999 and the largest unsigned 64-bit value. The third entry leaves
    // its last fields to their defaults.
    m.entries = {
        {"\x95\x5c.ini", dir + "\xe8\xa1\xa8.ini", 805'680'000, 0, true, 2049, 131'075},  // 表.ini
        {"win.ini", dir + "win.ini", -5, 999'999'999, true, 18'446'744'073'709'551'615ull, 1},
        {"sp ace.ini", dir + "sp ace.ini", 0, 1},
        {"line?feed.ini", dir + "line\nfeed.ini", 1, 0, false, 0, 0},
    };
    StoredCopy kept;
    kept.index = 1;
    kept.content = {123, 0xfedcba9876543210ull};
    kept.mtime = 805'680'001;
    kept.mtimeNs = 5;
    kept.timeChanged = true;
    StoredCopy big;
    big.missing = NoCopyReason::TooLarge;
    big.content.size = 2000;
    StoredCopy second = kept;
    // Numbers count only the copies that were stored. The too-large one in between takes none, so
    // the third entry has copy 2, not 3.
    second.index = 2;
    second.timeChanged = false;
    StoredCopy unreadable;
    unreadable.missing = NoCopyReason::Unreadable;
    unreadable.problem = "Permission denied\n%";
    m.copies = {kept, big, second, unreadable};
    m.unreadable = {"a b.ini", "\x95\x5c\x8e\xa6.ini"};  // 表示.ini
    m.complete = false;
    return m;
}

// The text with its checksum made again, as a hand edit that knew the format would.
std::string Resigned(std::string text) {
    // The checksum covers all text before its own line, so the old line is cut off, the rest
    // hashed and a new line put at the end.
    std::size_t last = text.rfind("checksum ");
    std::string body = text.substr(0, last);
    return body + "checksum " + ContentHash::ToHex(ContentHash::Of(body)) + "\n";
}

// Two manifests make the trip: an open one with stored and missing copies mixed, then a stopped
// one with copying switched off, no unreadable names and the complete flag turned over.
TEST(RunManifestTest, EveryFieldComesBack) {
    RunManifest m = Sample();
    ManifestRead back = RunManifest::Parse(m.ToText());
    ASSERT_TRUE(back.ok()) << static_cast<int>(back.problem);
    EXPECT_EQ(back.manifest, m);

    m.state = RunState::Stopped;
    m.stopTime = "07/14(Fri) 10:30";
    m.limits.enabled = false;
    for (StoredCopy& c : m.copies) {
        c = StoredCopy{};
        c.missing = NoCopyReason::SwitchedOff;
    }
    m.unreadable.clear();
    m.complete = true;
    back = RunManifest::Parse(m.ToText());
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(back.manifest, m);
}

// Sample() has a line feed inside a host path and another in a problem text. With four entries and
// two unreadable names the sum is 9 + 8 + 1 + 2 + 1 = 21, and each line feed written raw would add
// one to it.
TEST(RunManifestTest, FieldsNeverSplitALine) {
    std::string text = Sample().ToText();
    std::size_t lines = 0;
    for (char c : text) lines += c == '\n';
    // Header, state, pattern, start, stop, stamps, limits, complete, entries, two per
    // entry, the unreadable count and its names, the checksum.
    EXPECT_EQ(lines, 9u + 2 * 4 + 1 + 2 + 1);
    EXPECT_EQ(text.find('\t'), std::string::npos);
    EXPECT_EQ(text.find('\r'), std::string::npos);
}

// A manifest cut anywhere, or with any one byte changed, is never taken for a run.
TEST(RunManifestTest, EveryCutAndEveryChangedByteIsFound) {
    const std::string text = Sample().ToText();
    // Runs from the empty text to one byte short of the whole, so a manifest that lacks nothing
    // but its last line feed is refused too.
    for (std::size_t n = 0; n < text.size(); ++n) {
        ManifestRead cut = RunManifest::Parse(std::string_view(text).substr(0, n));
        ASSERT_FALSE(cut.ok()) << "cut at " << n;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::string changed = text;
        // Flipping the lowest bit keeps the length and turns a "0" into a "1", so a number can
        // stay well formed and the checksum has to notice. Only ok() is asked, as the problem
        // reported may differ with the byte hit.
        changed[i] = static_cast<char>(changed[i] ^ 0x01);
        ASSERT_FALSE(RunManifest::Parse(changed).ok()) << "byte " << i;
    }
    // The end of the text decides between the two problems. Without a checksum line as the last
    // one it counts as Truncated, even if the line is there and more follows; with that line in
    // place and a byte changed before it, ChecksumWrong.
    EXPECT_EQ(RunManifest::Parse(text.substr(0, text.size() / 2)).problem,
              ManifestProblem::Truncated);
    std::string flipped = text;
    flipped[20] = static_cast<char>(flipped[20] ^ 0x20);
    EXPECT_EQ(RunManifest::Parse(flipped).problem, ManifestProblem::ChecksumWrong);
    EXPECT_EQ(RunManifest::Parse(text + "extra\n").problem, ManifestProblem::Truncated);
}

// Content that passes the checksum is still checked: nothing read back may name a file
// outside the run's directory or break the order the comparison relies on.
TEST(RunManifestTest, EditedContentIsChecked) {
    const std::string dir = "/home/user/.wine/drive_c/windows/";
    // ToText writes and signs whatever the object holds, so a bad value set here reaches Parse
    // under a matching checksum.
    auto with = [](const std::function<void(RunManifest&)>& edit) {
        RunManifest m = Sample();
        edit(m);
        return m.ToText();
    };
    // Serves for text that no RunManifest would write, such as a flag of 2. Only the first match
    // is changed. If there is none, the expectation fails and replace throws, so a case cannot go
    // through on unaltered text.
    auto replaced = [](std::string text, const std::string& from, const std::string& to) {
        std::size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
        return Resigned(text);
    };
    const std::string text = Sample().ToText();
    // Each case breaks one rule and leaves the rest alone. "wi%6E.ini" would decode to "win.ini",
    // yet is refused, which leaves every name a single spelling. The NUL case needs the "s"
    // suffix, as a plain literal would end at the NUL.
    struct Case {
        const char* what;
        std::string text;
    } cases[] = {
        {"relative host path", with([](RunManifest& m) { m.entries[1].hostPath = "win.ini"; })},
        {"host path climbing out",
         with([&](RunManifest& m) { m.entries[1].hostPath = dir + "../../etc/passwd"; })},
        {"host path with a dot",
         with([&](RunManifest& m) { m.entries[1].hostPath = dir + "./win.ini"; })},
        {"host path with a NUL",
         with([&](RunManifest& m) { m.entries[1].hostPath = dir + "a\0b"s; })},
        {"entry in another directory",
         with([](RunManifest& m) { m.entries[1].hostPath = "/etc/win.ini"; })},
        {"unreadable name with a directory",
         with([](RunManifest& m) { m.unreadable[1] = "../passwd"; })},
        {"unreadable names out of order",
         with([](RunManifest& m) { std::swap(m.unreadable[0], m.unreadable[1]); })},
        {"unreadable name twice", with([](RunManifest& m) { m.unreadable[1] = m.unreadable[0]; })},
        {"empty unreadable name", with([](RunManifest& m) { m.unreadable[0].clear(); })},
        {"exact name flag not 0 or 1", replaced(text, " -5 999999999 1 ", " -5 999999999 2 ")},
        {"negative inode", replaced(text, " 18446744073709551615 1 ", " 18446744073709551615 -1 ")},
        {"complete not 0 or 1", replaced(text, "complete 0", "complete 2")},
        {"entries out of order",
         with([](RunManifest& m) { std::swap(m.entries[1], m.entries[2]); })},
        {"empty name", with([](RunManifest& m) { m.entries[3].name.clear(); })},
        {"copy numbers with a gap", with([](RunManifest& m) { m.copies[2].index = 3; })},
        {"copy numbered 0", replaced(text, "copy 1 123 ", "copy 0 123 ")},
        {"nanoseconds out of range", replaced(text, " -5 999999999 ", " -5 1000000000 ")},
        {"negative size", replaced(text, "copy 1 123 ", "copy 1 -123 ")},
        {"number with a plus", replaced(text, "copy 1 123 ", "copy 1 +123 ")},
        {"unknown reason", replaced(text, "nocopy too-large", "nocopy lost")},
        {"unknown state", replaced(text, "state open", "state running")},
        {"entry count too high", replaced(text, "entries 4", "entries 5")},
        {"entry count absurd", replaced(text, "entries 4", "entries 99999999999")},
        {"raw blank in a field", replaced(text, "sp%20ace.ini", "sp ace.ini")},
        {"escape that needs none", replaced(text, "win.ini", "wi%6E.ini")},
        {"half an escape", replaced(text, "sp%20ace.ini", "sp%2")},
        {"blank line", replaced(text, "state open\n", "state open\n\n")},
    };
    for (const Case& c : cases) {
        ManifestRead read = RunManifest::Parse(c.text);
        EXPECT_EQ(read.problem, ManifestProblem::Malformed) << c.what;
    }

    // Version 2 gets an answer of its own, so a store from a later program can be told from a
    // broken one; 0 is no version at all.
    EXPECT_EQ(RunManifest::Parse(replaced(text, "TOLMI-RUN 1", "TOLMI-RUN 2")).problem,
              ManifestProblem::NewerVersion);
    EXPECT_EQ(RunManifest::Parse(replaced(text, "TOLMI-RUN 1", "TOLMI-RUN 0")).problem,
              ManifestProblem::Malformed);
}

}  // namespace
}  // namespace tolmi
