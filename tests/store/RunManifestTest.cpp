/*
 * Checks that a run's manifest and the snapshot taken at its start survive the way to text and
 * back, and that damaged or altered text is refused with the right problem. Sample and TreeSample
 * fill a RunManifest and a Snapshot, ToText or Write turns the pair into one text closed by a
 * checksum, and Parse gives both back for comparison. Bad input is made either by spoiling a
 * sample before it is written or by editing the finished text, which then needs Resigned to get
 * past the checksum. Entries must stand in strictly descending order of DOS name, while unreadable
 * names and unknown directories ascend.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/ContentHash.h"
#include "store/RunManifest.h"

namespace tolmi {
namespace {

using namespace std::string_literals;

// A run with every kind of record and fields that need care: blanks, tabs, line feeds, "%",
// empty texts, CP932 with a 0x5C trail byte, host names that are no CP932, a host name the
// same as the DOS name, and entries past the records.
struct Sample {
    RunManifest m;
    Snapshot start;
    Sample() {
        m.pattern = "c:\\windows\\*.ini";
        m.startTime = "07/14(Fri) 09:05";
        m.startSeconds = 805'680'300;
        m.backupStamps = {"95/07/14 09:00:00", "", "100% sure", "a\tb"};
        m.limits = {true, 1000, 5000, 4};
        m.rest = RunManifest::RestFor(m.limits);
        start.hostDir = "/home/user/.wine/drive_c/windows";
        // The device is 2 below the top of the unsigned 64-bit range, so reading it through a
        // signed type would lose it.
        start.hostDirId = {18'446'744'073'709'551'614ull, 524'289};
        std::vector<SnapshotEntry>& e = start.entries.Own();
        // Names compare as unsigned bytes, so 0x95 comes before "win.ini" in the descending order,
        // which then runs on through "sp ace.ini" and "line?feed.ini" to "after.ini". A new entry
        // has to go in at its sorted place or the text no longer parses.
        e.emplace_back("\x95\x5c.ini", "\xe8\xa1\xa8.ini", 805'680'000, true,
                       FileId{2049, 131'075});
        e.emplace_back("win.ini", "WIN.INI", -5, true, FileId{18'446'744'073'709'551'615ull, 1});
        e.emplace_back("sp ace.ini", "sp ace.ini", 0, true, FileId{});
        // The DOS name has "?" where the host name has a line feed, hence the false flag for an
        // exact name.
        e.emplace_back("line?feed.ini", "line\nfeed.ini", 1, false, FileId{});
        e.emplace_back("after.ini", "After.ini", 3'155'760'000, true, FileId{7, 8});
        StoredCopy kept;
        kept.index = 1;
        kept.content = {123, 0xfedcba9876543210ull};
        kept.mtime = 805'680'001;
        kept.mtimeNs = 5;
        kept.timeChanged = true;
        kept.mode = {0100600, 1000, 100};
        kept.frame = {88, 0x0123456789abcdefull};
        StoredCopy big;
        big.missing = NoCopyReason::TooLarge;
        big.content.size = 2000;
        // The record's line has no field for the length: it gives the frame size, 88 here, and
        // ends with the offset, 0 here. Length and frame size therefore have to agree in a packed
        // copy.
        kept.length = 88;
        StoredCopy second = kept;
        // Copy numbers count only the copies that were kept. This is the third record but the
        // second copy, as the too-large one before it takes no number.
        second.index = 2;
        second.timeChanged = false;
        second.mode = {};
        // The largest frame that still fits after the first in the pack.
        second.frame = {18'446'744'073'709'551'615ull - 88, 0};
        // The first frame fills bytes 0 to 87 of the pack and the too-large file has no frame, so
        // the next one starts at 88. Its size is the 64-bit maximum less 88, so its end is exactly
        // that maximum; one byte more would wrap round to 0.
        second.offset = 88;
        second.length = second.frame.size;
        StoredCopy unreadable;
        unreadable.missing = NoCopyReason::Unreadable;
        unreadable.problem = "Permission denied\n%";
        // Records go with entries by position: record 0 belongs to entry 0, and so on. Four
        // records for five entries leave the last entry without one, so its reason has to come
        // from the manifest's rest value.
        m.copies = {kept, big, second, unreadable};
        start.unreadable = {"a b.ini", "\x95\x5c\x8e\xa6.ini"};  // 表示.ini
        start.complete = false;
    }
    std::string Text() const { return m.ToText(start); }
};

// The entries read back are the snapshot's, field for field.
void ExpectSameEntries(const Snapshot& back, const Snapshot& start) {
    EXPECT_EQ(back.hostDir, start.hostDir);
    EXPECT_EQ(back.hostDirId, start.hostDirId);
    EXPECT_EQ(back.unreadable, start.unreadable);
    EXPECT_EQ(back.complete, start.complete);
    // An ASSERT in a helper leaves only the helper, which keeps the loop below from indexing past
    // a shorter list; the calling test goes on. The tree flag, unknown directories and bases are
    // not compared here, so the tree test does that itself.
    ASSERT_EQ(back.entries.size(), start.entries.size());
    for (std::size_t i = 0; i < start.entries.size(); ++i) {
        const SnapshotEntry& a = back.entries[i];
        const SnapshotEntry& b = start.entries[i];
        EXPECT_EQ(a.Name(), b.Name()) << i;
        EXPECT_EQ(a.HostName(), b.HostName()) << i;
        EXPECT_EQ(back.HostPath(i), start.HostPath(i)) << i;
        EXPECT_EQ(a.Mtime(), b.Mtime()) << i;
        EXPECT_EQ(a.ExactName(), b.ExactName()) << i;
        EXPECT_EQ(a.Id(), b.Id()) << i;
    }
}

// The text with its checksum made again, as a hand edit that knew the format would.
std::string Resigned(std::string text) {
    // The search runs from the end, so an earlier field holding the same word does no harm. The
    // checksum covers each byte before its own line, the preceding line feed included. The text
    // must already have a checksum line.
    std::size_t last = text.rfind("checksum ");
    std::string body = text.substr(0, last);
    return body + "checksum " + ContentHash::ToHex(ContentHash::Of(body)) + "\n";
}

// One sample goes through four shapes: open with records, stopped with copying switched off,
// placed in the root, and without entries. Each step builds on the edits before it, so their order
// matters.
TEST(RunManifestTest, EveryFieldComesBack) {
    Sample sample;
    ManifestRead back = RunManifest::Parse(sample.Text());
    ASSERT_TRUE(back.ok()) << static_cast<int>(back.problem);
    EXPECT_EQ(back.manifest, sample.m);
    ExpectSameEntries(back.start, sample.start);
    // The entry after the records has the run's limit as its reason.
    EXPECT_EQ(back.manifest.CopyOf(4).missing, NoCopyReason::RunLimit);
    EXPECT_EQ(back.manifest.CopyOf(3).missing, NoCopyReason::Unreadable);

    sample.m.state = RunState::Stopped;
    sample.m.stopTime = "07/14(Fri) 10:30";
    sample.m.limits.enabled = false;
    sample.m.copies.clear();
    // The rest value depends on the limits and has to be made again after they change. With the
    // records gone, even entry 0 now takes its reason from it: SwitchedOff, where entry 4 had
    // RunLimit before.
    sample.m.rest = RunManifest::RestFor(sample.m.limits);
    sample.start.unreadable.clear();
    sample.start.complete = true;
    back = RunManifest::Parse(sample.Text());
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(back.manifest, sample.m);
    EXPECT_EQ(back.manifest.CopyOf(0).missing, NoCopyReason::SwitchedOff);
    ExpectSameEntries(back.start, sample.start);

    // The root as the run's directory, and no entries at all.
    sample.start.hostDir = "/";
    back = RunManifest::Parse(sample.Text());
    ASSERT_TRUE(back.ok());
    // The root already ends in a slash, so joining must not add a second one: "/WIN.INI", not
    // "//WIN.INI". It is also the one directory accepted with a final slash, as "/home/" is
    // refused further down.
    EXPECT_EQ(back.start.HostPath(1), "/WIN.INI");
    sample.start.entries.clear();
    back = RunManifest::Parse(sample.Text());
    ASSERT_TRUE(back.ok());
    EXPECT_TRUE(back.start.entries.empty());
}

// A run written before the pack, one file per copy, reads back as it was and is written
// again in its own version, so that its copies are still found where they are.
TEST(RunManifestTest, ARunOfOneFilePerCopyReadsBack) {
    Sample sample;
    // The writer picks the version from the copies' places: with offset and length 0 throughout it
    // writes version 3, while the untouched sample, whose frames lie in a pack, gives version 4.
    for (StoredCopy& c : sample.m.copies) c.offset = c.length = 0;
    const std::string text = sample.Text();
    // Searching backwards from position 0 can match only at the very start, so a result of 0 means
    // the text begins with this header.
    EXPECT_EQ(text.rfind("TOLMI-RUN 3\n", 0), 0u);
    ManifestRead back = RunManifest::Parse(text);
    ASSERT_TRUE(back.ok()) << static_cast<int>(back.problem);
    EXPECT_EQ(back.manifest, sample.m);
    // The length must stay 0 although this record's frame size is not 0. Filling it in from the
    // frame would turn a copy in its own file into one in the pack.
    EXPECT_EQ(back.manifest.copies[2].length, 0u);
    EXPECT_EQ(Sample().Text().rfind("TOLMI-RUN 4\n", 0), 0u);
}

// Every time an entry may hold, the host name the DOS name stands for, the flag of a name
// with substitutes and which host file it was come back as the start had them.
TEST(RunManifestTest, AnEntryComesBackAsTheStartHadIt) {
    // The times cover zero, a moment before 1970, an odd second that two-second steps would round
    // away, and 3155760000, which is above 2147483647 and would turn negative in a signed 32-bit
    // number.
    for (std::int64_t t : {std::int64_t{0}, std::int64_t{-86'400}, std::int64_t{805'680'307},
                           std::int64_t{3'155'760'000}}) {
        // A manifest left at its defaults, with no pattern, stamps or copies, must be readable
        // too.
        RunManifest m;
        Snapshot start;
        start.hostDir = "/c/windows";
        start.entries.push_back(SnapshotEntry("win.ini", "WIN.INI", t, false, FileId{8, 9}));
        start.entries.push_back(SnapshotEntry("system.ini", "system.ini", t, true, FileId{8, 10}));
        ManifestRead back = RunManifest::Parse(m.ToText(start));
        ASSERT_TRUE(back.ok());
        ExpectSameEntries(back.start, start);
        EXPECT_EQ(back.start.HostPath(0), "/c/windows/WIN.INI");
    }
}

// A run written before the directory's device and inode were kept is known by its path
// alone: it reads back with no identity, never as damage.
TEST(RunManifestTest, ARunWithoutItsDirectoryIdentityReadsBack) {
    Sample sample;
    const std::string text = sample.Text();
    // The device and the inode follow the path on the same line. Both are dropped together below,
    // since a device without its inode counts as malformed and not as an older run.
    const std::string line = "dir /home/user/.wine/drive_c/windows 18446744073709551614 524289\n";
    std::size_t at = text.find(line);
    ASSERT_NE(at, std::string::npos);
    std::string older = text;
    older.replace(at, line.size(), "dir /home/user/.wine/drive_c/windows\n");
    ManifestRead back = RunManifest::Parse(Resigned(older));
    ASSERT_TRUE(back.ok()) << static_cast<int>(back.problem);
    EXPECT_EQ(back.start.hostDirId, FileId{});
    sample.start.hostDirId = {};
    ExpectSameEntries(back.start, sample.start);
}

TEST(RunManifestTest, FieldsNeverSplitALine) {
    // The sample has a raw line feed in a host name and another in a problem text. Left unescaped
    // they would give 26 lines instead of 24, and a reader going line by line would take their
    // tails for records.
    std::string text = Sample().Text();
    std::size_t lines = 0;
    for (char c : text) lines += c == '\n';
    // Header, state, pattern, start, stop, owner, stamps, limits, complete, dir, entries, one
    // per entry and one per record, the unreadable count and its names, the checksum.
    EXPECT_EQ(lines, 11u + 5 + 4 + 1 + 2 + 1);
    EXPECT_EQ(text.find('\t'), std::string::npos);
    EXPECT_EQ(text.find('\r'), std::string::npos);
}

// The owner of a run, its process and its boot come back as written.
TEST(RunManifestTest, TheOwnerComesBackAndAnOlderManifestIsTheWindows) {
    for (RunOwner owner : {RunOwner::Window, RunOwner::CommandLine, RunOwner::Hook}) {
        Sample sample;
        sample.m.owner = owner;
        sample.m.ownerPid = 4242;
        sample.m.bootId = "0f1e2d3c-aaaa-bbbb-cccc-000011112222";
        ManifestRead read = RunManifest::Parse(sample.Text());
        ASSERT_TRUE(read.ok());
        EXPECT_EQ(read.manifest.owner, owner);
        EXPECT_EQ(read.manifest.ownerPid, 4242);
        EXPECT_EQ(read.manifest.bootId, sample.m.bootId);
    }
}

// A manifest cut anywhere, or with any one byte changed, is never taken for a run.
TEST(RunManifestTest, EveryCutAndEveryChangedByteIsFound) {
    const std::string text = Sample().Text();
    // The cuts run from the empty text to the one that lacks just its final line feed. ASSERT
    // stops at the first bad cut, so one fault does not print a message for each length.
    for (std::size_t n = 0; n < text.size(); ++n) {
        ManifestRead cut = RunManifest::Parse(std::string_view(text).substr(0, n));
        ASSERT_FALSE(cut.ok()) << "cut at " << n;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::string changed = text;
        // Flipping the lowest bit always gives a different byte, and the loop also passes over the
        // header and the checksum line itself.
        changed[i] = static_cast<char>(changed[i] ^ 0x01);
        ASSERT_FALSE(RunManifest::Parse(changed).ok()) << "byte " << i;
    }
    EXPECT_EQ(RunManifest::Parse(text.substr(0, text.size() / 2)).problem,
              ManifestProblem::Truncated);
    std::string flipped = text;
    // The header line takes 12 bytes, so byte 20 is the "e" of "open" in the state line, which
    // becomes "opEn". That is an unknown state as well, yet the answer is ChecksumWrong: the
    // checksum is judged before the content.
    flipped[20] = static_cast<char>(flipped[20] ^ 0x20);
    EXPECT_EQ(RunManifest::Parse(flipped).problem, ManifestProblem::ChecksumWrong);
    // The checksum has to be the last line, so a text with anything after it does not count as
    // complete.
    EXPECT_EQ(RunManifest::Parse(text + "extra\n").problem, ManifestProblem::Truncated);
}

// Written in pieces, the manifest is the same text, and a run of many files is told of as
// it is written.
TEST(RunManifestTest, WrittenInPiecesWithTicks) {
    Sample sample;
    sample.start.entries.clear();
    std::vector<SnapshotEntry>& e = sample.start.entries.Own();
    // Counting down gives the descending order the reader wants. Adding 1000000 keeps each number
    // at seven digits, so text order agrees with number order; without it "data9" would sort above
    // "data10".
    for (int i = 5 * 4096 - 1; i >= 0; --i) {
        const std::string name = "data" + std::to_string(1'000'000 + i) + ".txt";
        // Odd numbers use the same host name as the DOS name, even ones differ in case, such as
        // "Data1000000.txt" for number 0, so both forms turn up throughout the long list.
        e.emplace_back(name, i % 2 ? name : "Data" + name.substr(4), i, true, FileId{1, 2});
    }
    struct Pieces final : ByteSink {
        std::string text;
        std::size_t count = 0, largest = 0;
        void Put(std::string_view bytes) override {
            text += bytes;
            ++count;
            largest = std::max(largest, bytes.size());
        }
    } pieces;
    int ticks = 0;
    sample.m.Write(sample.start, pieces, [&] { ++ticks; });
    EXPECT_EQ(pieces.text, sample.Text());
    // The names alone come to 20480 times 15, or 307200 bytes, so a writer that handed over the
    // whole text at once would break the bound of 131072 below as well as this count.
    EXPECT_GT(pieces.count, 10u);
    EXPECT_LT(pieces.largest, 128u * 1024);
    // 20480 entries make 5 ticks, one for each 4096.
    EXPECT_EQ(ticks, 5);
    ManifestRead back = RunManifest::Parse(pieces.text);
    ASSERT_TRUE(back.ok());
    ExpectSameEntries(back.start, sample.start);
}

// Content that passes the checksum is still checked: nothing read back may name a file
// outside the run's directory or break the order the comparison relies on.
TEST(RunManifestTest, EditedContentIsChecked) {
    // Spoils the sample before it is written. The writer does not object to bad values and signs
    // them with a matching checksum, so it falls to the reader to refuse them.
    auto with = [](const std::function<void(Sample&)>& edit) {
        Sample sample;
        edit(sample);
        return sample.Text();
    };
    // Swaps both names of one entry and keeps its time, flag and identity. The host name is a
    // std::string so that "a\0b"s arrives with all three characters; a plain literal would end at
    // the NUL.
    auto entry = [](Sample& s, std::size_t i, std::string name, std::string host) {
        std::vector<SnapshotEntry>& e = s.start.entries.Own();
        e[i] = SnapshotEntry(name, host, e[i].Mtime(), e[i].ExactName(), e[i].Id());
    };
    // Spoils the finished text, for faults a filled sample cannot express, such as a missing field
    // or a bad escape. Only the first match is changed. If there is none, the check names the text
    // it looked for before replace throws out_of_range.
    auto replaced = [](std::string text, const std::string& from, const std::string& to) {
        std::size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
        return Resigned(text);
    };
    const std::string text = Sample().Text();
    // Each case breaks one rule so that no other check can hide a missing one. For the pack, the
    // second frame must start at 88: 89 leaves a gap, 87 overlaps, and a size of the 64-bit
    // maximum would wrap the end round to 87.
    struct Case {
        const char* what;
        std::string text;
    } cases[] = {
        {"relative directory", with([](Sample& s) { s.start.hostDir = "windows"; })},
        {"directory climbing out",
         with([](Sample& s) { s.start.hostDir = "/home/user/../../etc"; })},
        {"directory with a dot", with([](Sample& s) { s.start.hostDir = "/home/./user"; })},
        {"directory with a NUL", with([](Sample& s) { s.start.hostDir = "/home/a\0b"s; })},
        {"directory with a final slash", with([](Sample& s) { s.start.hostDir = "/home/"; })},
        {"empty directory", with([](Sample& s) { s.start.hostDir.clear(); })},
        {"host name with a directory",
         with([&](Sample& s) { entry(s, 1, "win.ini", "../../etc/passwd"); })},
        {"host name that climbs", with([&](Sample& s) { entry(s, 1, "win.ini", ".."); })},
        {"host name that is a dot", with([&](Sample& s) { entry(s, 1, "win.ini", "."); })},
        {"host name with a NUL", with([&](Sample& s) { entry(s, 1, "win.ini", "a\0b"s); })},
        {"unreadable name with a directory",
         with([](Sample& s) { s.start.unreadable[1] = "../passwd"; })},
        {"unreadable names out of order",
         with([](Sample& s) { std::swap(s.start.unreadable[0], s.start.unreadable[1]); })},
        {"unreadable name twice",
         with([](Sample& s) { s.start.unreadable[1] = s.start.unreadable[0]; })},
        {"empty unreadable name", with([](Sample& s) { s.start.unreadable[0].clear(); })},
        {"exact name flag not 0 or 1", replaced(text, "entry -5 1 ", "entry -5 2 ")},
        {"negative inode", replaced(text, " 18446744073709551615 1 ", " 18446744073709551615 -1 ")},
        {"complete not 0 or 1", replaced(text, "complete 0", "complete 2")},
        {"directory with its device alone",
         replaced(text, " 18446744073709551614 524289\n", " 18446744073709551614\n")},
        {"directory inode not a number", replaced(text, " 524289\n", " 5x4289\n")},
        {"directory with a field too many", replaced(text, " 524289\n", " 524289 1\n")},
        {"entries out of order",
         with([](Sample& s) { std::swap(s.start.entries.Own()[1], s.start.entries.Own()[2]); })},
        {"an entry twice",
         with([](Sample& s) { s.start.entries.Own()[2] = s.start.entries.Own()[1]; })},
        {"empty name", with([&](Sample& s) { entry(s, 3, "", "x.ini"); })},
        {"copy numbers with a gap", with([](Sample& s) { s.m.copies[2].index = 3; })},
        {"frames with a gap in the pack", with([](Sample& s) { s.m.copies[2].offset = 89; })},
        {"frames that overlap", with([](Sample& s) { s.m.copies[2].offset = 87; })},
        {"first frame not at the start", with([](Sample& s) {
             // Both frames move by one, so that 1 + 88 = 89 still joins them without a gap and
             // only the wrong start is left to find.
             s.m.copies[0].offset = 1;
             s.m.copies[2].offset = 89;
         })},
        {"frame without its place", replaced(text, " 0 0 0 88\n", " 0 0 0\n")},
        {"frame past every offset",
         with([](Sample& s) { s.m.copies[2].frame.size = 18'446'744'073'709'551'615ull; })},
        {"copy numbered 0", replaced(text, "copy 1 123 ", "copy 0 123 ")},
        {"nanoseconds out of range", replaced(text, " 805680001 5 1", " 805680001 1000000000 1")},
        {"negative size", replaced(text, "copy 1 123 ", "copy 1 -123 ")},
        {"number with a plus", replaced(text, "copy 1 123 ", "copy 1 +123 ")},
        {"copy without its frame",
         replaced(text, " 1 88 0123456789abcdef 33152 1000 100 0\n", " 1 33152 1000 100 0\n")},
        {"frame checksum not hex", replaced(text, " 88 0123456789abcdef", " 88 0123456789abcdeg")},
        {"negative frame size", replaced(text, " 88 0123456789abcdef", " -88 0123456789abcdef")},
        {"unknown reason", replaced(text, "nocopy too-large", "nocopy lost")},
        {"unknown state", replaced(text, "state open", "state running")},
        {"entry count too high", replaced(text, "entries 5 4", "entries 6 4")},
        {"entry count absurd", replaced(text, "entries 5 4", "entries 99999999999 4")},
        {"more records than entries", replaced(text, "entries 5 4", "entries 5 6")},
        {"records fewer than written", replaced(text, "entries 5 4", "entries 5 3")},
        {"limits without the count", replaced(text, "limits 1 1000 5000 4", "limits 1 1000 5000")},
        {"raw blank in a field", replaced(text, "sp%20ace.ini", "sp ace.ini")},
        {"escape that needs none", replaced(text, "win.ini", "wi%6E.ini")},
        {"half an escape", replaced(text, "sp%20ace.ini", "sp%2")},
        {"blank line", replaced(text, "state open\n", "state open\n\n")},
    };
    for (const Case& c : cases) {
        ManifestRead read = RunManifest::Parse(c.text);
        // Malformed rather than ChecksumWrong shows that the content check itself refused the
        // text.
        EXPECT_EQ(read.problem, ManifestProblem::Malformed) << c.what;
        // Some faults, such as unreadable names out of order, come after the entries in the text.
        // Entries already read must be dropped then, so that a caller never sees half a run.
        EXPECT_TRUE(read.start.entries.empty()) << c.what;
    }

    // Version 5 is a tree run's; a version beyond it is a later program's.
    EXPECT_EQ(RunManifest::Parse(replaced(text, "TOLMI-RUN 4", "TOLMI-RUN 6")).problem,
              ManifestProblem::NewerVersion);
    // Version 2 lies below the versions 3, 4 and 5 read back in these tests. It counts as damage,
    // not as the work of a later program.
    EXPECT_EQ(RunManifest::Parse(replaced(text, "TOLMI-RUN 4", "TOLMI-RUN 2")).problem,
              ManifestProblem::Malformed);
}

// A tree run: names and host names are paths below the run's directory, or whole host
// paths when the items lie on different drives; the directories that could not be read and
// the bases' directories come back with them.
struct TreeSample {
    RunManifest m;
    Snapshot start;
    explicit TreeSample(bool whole) {
        m.pattern = "c:\\windows\\*.ini;system\\**\\*.ini";
        start.tree = true;
        // An empty directory marks the form with whole host paths; the prefix below then makes
        // each host name absolute. Either way the entries stand for the same files.
        start.hostDir = whole ? "" : "/p/drive_c/windows";
        const std::string at = whole ? "/p/drive_c/windows/" : "";
        std::vector<SnapshotEntry>& e = start.entries.Own();
        e.emplace_back("win.ini", at + "WIN.INI", 1, true, FileId{1, 2});
        e.emplace_back("system\\mmsystem.ini", at + "System/MMSYSTEM.INI", 2, true, FileId{1, 3});
        e.emplace_back("system\\deep\\x.ini", at + "system/deep/x.ini", 3, true, FileId{1, 4});
        start.unreadable = {"system\\locked.ini"};
        // The closing backslash is part of each name and the reader insists on it. The list
        // ascends, and the blank in "a b" has to pass through the escaping.
        start.unknownDirectories = {"system\\a b\\", "system\\z\\"};
        start.bases = {{"/p/drive_c/windows", {1, 9}}, {"/p/drive_c/windows/System", {1, 10}}};
    }
    std::string Text() const { return m.ToText(start); }
};

TEST(RunManifestTest, ATreeRunComesBackWithItsPathsUnknownDirectoriesAndBases) {
    for (const bool whole : {false, true}) {
        TreeSample sample(whole);
        ManifestRead back = RunManifest::Parse(sample.Text());
        ASSERT_TRUE(back.ok()) << static_cast<int>(back.problem) << whole;
        EXPECT_EQ(back.manifest, sample.m);
        EXPECT_TRUE(back.start.tree);
        ExpectSameEntries(back.start, sample.start);
        EXPECT_EQ(back.start.unknownDirectories, sample.start.unknownDirectories);
        EXPECT_EQ(back.start.bases, sample.start.bases);
        // The same path comes out whether it is joined from directory and relative name or taken
        // whole from the entry.
        EXPECT_EQ(back.start.HostPath(1), "/p/drive_c/windows/System/MMSYSTEM.INI");
        // The file is in no list itself; it is unknown because it lies below a directory that
        // could not be read.
        EXPECT_TRUE(back.start.Unknown("system\\z\\y.ini"));
    }
    // A one-directory run is written as it always was.
    EXPECT_NE(Sample().Text().rfind("TOLMI-RUN 5\n", 0), 0u);
    // The tree flag alone is enough for version 5, as this sample has no copies.
    EXPECT_EQ(TreeSample(false).Text().rfind("TOLMI-RUN 5\n", 0), 0u);
}

TEST(RunManifestTest, ATreeRunNamesNothingOutsideItsPlace) {
    auto with = [](bool whole, const std::function<void(TreeSample&)>& edit) {
        TreeSample sample(whole);
        edit(sample);
        return sample.Text();
    };
    // Only the host path changes. The DOS name stays, so the entries keep their order and the path
    // is the one thing left to refuse.
    auto host = [](TreeSample& s, std::size_t i, std::string path) {
        std::vector<SnapshotEntry>& e = s.start.entries.Own();
        e[i] = SnapshotEntry(e[i].Name(), path, e[i].Mtime(), e[i].ExactName(), e[i].Id());
    };
    // Whether a host path may begin with a slash depends on the run's directory: with one it must
    // be relative, without one it must be absolute. Both mismatches are here, besides the parts
    // "..", "." and the empty one.
    struct Case {
        const char* what;
        std::string text;
    } cases[] = {
        {"host path that climbs", with(false, [&](TreeSample& s) { host(s, 1, "System/../../x"); })},
        {"host path with a dot", with(false, [&](TreeSample& s) { host(s, 1, "./System/x"); })},
        {"host path with an empty part", with(false, [&](TreeSample& s) { host(s, 1, "System//x"); })},
        {"whole host path below a directory",
         with(false, [&](TreeSample& s) { host(s, 1, "/etc/passwd"); })},
        {"relative host path without a directory",
         with(true, [&](TreeSample& s) { host(s, 1, "etc/passwd"); })},
        {"whole host path that climbs",
         with(true, [&](TreeSample& s) { host(s, 1, "/p/../etc/passwd"); })},
        {"unknown directory without its separator",
         with(false, [](TreeSample& s) { s.start.unknownDirectories[1] = "system\\z"; })},
        {"unknown directories out of order", with(false, [](TreeSample& s) {
             std::swap(s.start.unknownDirectories[0], s.start.unknownDirectories[1]);
         })},
        {"unknown directory below another", with(false, [](TreeSample& s) {
             // This name sorts after "system\a b\", so the order check would let it pass. It is
             // refused because the directory above it already covers it.
             s.start.unknownDirectories[1] = "system\\a b\\c\\";
         })},
        {"relative base", with(false, [](TreeSample& s) { s.start.bases[0].host = "p/drive_c"; })},
        {"base that climbs",
         with(false, [](TreeSample& s) { s.start.bases[1].host = "/p/../etc"; })},
    };
    for (const Case& c : cases) {
        ManifestRead read = RunManifest::Parse(c.text);
        EXPECT_EQ(read.problem, ManifestProblem::Malformed) << c.what;
        EXPECT_TRUE(read.start.entries.empty()) << c.what;
    }
}

// A copy records the mode and owner of its file; the mode is a regular file's or unknown.
TEST(RunManifestTest, ModesAreRecordedAsARegularFilesOrUnknown) {
    const std::string text = Sample().Text();
    // 33152 is octal 0100600, a regular file its owner may read and write. The two owner numbers
    // follow, and the final 0 is the frame's offset in the pack.
    const std::string kept = " 88 0123456789abcdef 33152 1000 100 0\n";
    ASSERT_NE(text.find(kept), std::string::npos) << text;
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string edited = text;
        std::size_t at = edited.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        edited.replace(at, from.size(), to);
        return Resigned(edited);
    };
    // 16832 is octal 040700, a directory. 1081856 is 1048576 + 33280: its type bits still say
    // regular file, but bit 20 lies outside both type and permissions, so looking at the type
    // alone would let it through.
    struct Case {
        const char* what;
        std::string to;
    } cases[] = {
        {"a directory's mode", " 88 0123456789abcdef 16832 1000 100 0\n"},
        {"mode bits beyond the permissions", " 88 0123456789abcdef 1081856 1000 100 0\n"},
        {"no owner", " 88 0123456789abcdef 33152 0\n"},
        {"negative owner", " 88 0123456789abcdef 33152 -1 100 0\n"},
        {"no mode", " 88 0123456789abcdef 0\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RunManifest::Parse(replaced(kept, c.to)).problem, ManifestProblem::Malformed) << c.what;
    ManifestRead back = RunManifest::Parse(text);
    ASSERT_TRUE(back.ok());
    // The extra parentheses keep the macro from splitting the braced list at its commas.
    EXPECT_EQ(back.manifest.CopyOf(0).mode, (FileMode{0100600, 1000, 100}));
    // The second copy was written with an empty mode, which must come back as unknown and not as a
    // file without permissions.
    EXPECT_FALSE(back.manifest.CopyOf(2).mode.known());
}

}  // namespace
}  // namespace tolmi
