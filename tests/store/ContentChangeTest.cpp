/*
 * Checks what is reported about a file once a run has begun: the kind of change, its lines, and
 * the Japanese notes that explain it. In the fixture, Start writes and stores the starting files;
 * the test then edits, damages or deletes something, and Change compares the stored copy with the
 * disk, so Start has to come first. Tests that need no disk hand both contents to
 * ContentChange::FromBytes. The last two tests cover the store's own error messages and the stamp
 * lines hidden in Wine's registry files.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "platform/FileSystem.h"
#include "platform/HostCompressedFiles.h"
#include "platform/Text.h"
#include "store/ContentChange.h"
#include "registry/RegistryDiff.h"
#include "store/StoreMessages.h"
#include "tests/Japanese.h"
#include "tests/StoreSnapshot.h"
#include "tests/TempDir.h"
#include "tests/registry/RecordedRegistry.h"

namespace tolmi {
namespace {

using testing::TempDir;
namespace fs = std::filesystem;

using testing::J;

// Looks for a part of a note, so a case can name just the words that set it apart; an empty list
// of notes gives false.
bool Has(const std::vector<std::string>& notes, const std::string& part) {
    return std::any_of(notes.begin(), notes.end(),
                       [&](const std::string& n) { return n.find(part) != std::string::npos; });
}

// Gives each test its own temporary directory, with the watched files under windows and the store
// under program, so damage to one leaves the other alone.
class ContentChangeTest : public ::testing::Test {
  protected:
    TempDir t;
    HostCompressedFiles files;
    // Built from files and t, which must stay declared above it: members are initialized in the
    // order of their declaration.
    RunStore store{files, t.Dir("program")};

    // Set by Start and read by Change for the path of an entry, so it is empty until Start has
    // run.
    Snapshot start;

    // Starts a run over the files given (names already in snapshot order).
    void Start(const std::vector<std::pair<std::string, std::string>>& contents,
               StoreLimits limits = {}) {
        RunManifest run;
        run.limits = limits;
        // The position in contents becomes the index passed to Change. The order used in these
        // tests is descending by name, as in huge, big, b, a; contents listed otherwise would make
        // Change(i) speak of another file. Calling Start again replaces this snapshot and begins a
        // new run in the same store.
        start = testing::FilesSnapshot(t, "windows", contents);
        ASSERT_TRUE(store.Begin(run, start).saved);
    }
    std::string Host(const std::string& name) const { return t / ("windows/" + name); }
    // The change of entry `i`, its file as the start listed it.
    ContentChange Change(std::size_t i) {
        return ContentChange::Of(store, i, files, start.HostPath(i));
    }
};

TEST_F(ContentChangeTest, ChangedFileIsComparedWithItsCopy) {
    Start({{"win.ini", "[windows]\r\nload=\r\nrun=\r\n"}});
    t.File("windows/win.ini", "[windows]\r\nload=setup.exe\r\nrun=\r\n");
    ContentChange c = Change(0);
    ASSERT_EQ(c.status, ContentChange::Status::Compared);
    ASSERT_EQ(c.diff.kind, ContentDiff::Kind::Lines);
    EXPECT_TRUE(c.HasLines());
    // The load= line is the second of three. Line ends and encoding stay the same, so there is
    // nothing for a note to add.
    EXPECT_EQ(c.diff.firstChangeLine, 2u);
    EXPECT_TRUE(c.Notes().empty());
}

TEST_F(ContentChangeTest, NotesSayWhatKindOfChangeItIs) {
    struct Case {
        const char* what;
        // In the binary row the first three bytes agree, so the position is 3, counted from 0,
        // while the sizes are 4 and 5.
        std::string before, after;
        std::vector<std::string> parts;     // each in some note
        // Guards against notes that would mislead or say nothing new: an emptied file has no last
        // line to speak of, a last line without an end on both sides has not lost one, and when
        // the end of every line changed a list of line numbers is left out.
        std::vector<std::string> absent{};  // in none
    } cases[] = {
        {"only the time", "a\r\n", "a\r\n", {J("変わったのは日時だけです")}},
        {"line ends", "a\r\nb\r\n", "a\nb\n", {J("改行コードだけ"), J("CR LF → LF")}},
        {"final line end", "a\nb", "a\nb\n", {J("最後の行に改行が付きました")}},
        {"text and line ends", "a\r\n", "b\n", {J("改行コードも変わりました"), J("CR LF → LF")}},
        {"binary",
         std::string("MZ\0\1", 4),
         std::string("MZ\0\2\3", 5),
         {J("開始時のサイズ: 4 バイト"), J("現在のサイズ: 5 バイト"), J("位置: 3 (0x3)")}},
        {"UTF-8 now", "\x95\x5c\r\n", "\xe3\x81\x82\r\n", {J("文字コード: シフトJIS → UTF-8")}},
        // The window shows each side's encoding; only a change of it is a note.
        {"UTF-8 both", "caf\xc3\xa9\n", "caf\xc3\xa8\n", {}, {J("文字コード")}},
        {"final line end lost with the text",
         "a\nb\n",
         "a\nB",
         {J("最後の行の改行がなくなりました")}},
        {"final line end gained with the text",
         "a\nb",
         "A\nb\n",
         {J("最後の行に改行が付きました")}},
        {"emptied", "a\nb\n", "", {}, {J("最後の行")}},
        {"ends of two lines alone",
         "a\r\nb\r\nc\r\nd\r\ne",
         "a\r\nb\nc\r\nd\ne",
         {J("改行コードだけ"), J("CR LF → 混在"), J("改行コードだけが変わった行: 2, 4")},
         {J("最後の行")}},
        {"the end of a line and a text",
         "a\r\nb\r\nc\r\n",
         "a\nb\r\nC\r\n",
         {J("改行コードも変わりました"), J("改行コードだけが変わった行: 1")}},
        {"every line's end", "a\r\nb\r\n", "a\nb\n", {J("CR LF → LF")}, {J("変わった行")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An empty StoredCopy is enough here, since both contents are given directly and no store
        // or disk is involved.
        ContentChange change = ContentChange::FromBytes(StoredCopy{}, c.before, c.after);
        std::vector<std::string> notes = change.Notes();
        // The search uses the bytes of the part as they are; the conversion to UTF-8 serves just
        // the message of a failed check.
        for (const std::string& part : c.parts) EXPECT_TRUE(Has(notes, part)) << text::ToUtf8(part);
        for (const std::string& part : c.absent)
            EXPECT_FALSE(Has(notes, part)) << text::ToUtf8(part);
    }

    // A long list names the first ten lines and counts the rest.
    std::string before, after;
    // Fourteen lines, of which the first twelve lose their CR: ten are named and 12 - 10 = 2 are
    // counted. The last two keep their ends, because a change of every line's end would give no
    // list at all.
    for (int i = 1; i <= 14; ++i) {
        before += "k" + std::to_string(i) + "\r\n";
        after += "k" + std::to_string(i) + (i <= 12 ? "\n" : "\r\n");
    }
    EXPECT_TRUE(Has(ContentChange::FromBytes(StoredCopy{}, before, after).Notes(),
                    J("改行コードだけが変わった行: 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 ほか 2 行")));

    StoredCopy moved;
    // This flag alone calls for the note, whatever the two contents are.
    moved.timeChanged = true;
    EXPECT_TRUE(Has(ContentChange::FromBytes(moved, "a", "b").Notes(),
                    J("内容を保存するまでの間にファイルの日時が変わりました")));
}

// Files on the disk as Debian and an installer leave them: UTF-8 of two-byte letters is read
// as UTF-8, and every line whose end alone changed is named.
TEST_F(ContentChangeTest, RealFilesAreReadInTheirEncodingWithEveryLineEnd) {
    const std::string certificates =
        "mozilla/Microsec_e-Szigno_Root_CA_2009.crt\n"
        "mozilla/NetLock_Arany_=Class_Gold=_F\xc5\x91tan\xc3\xbas\xc3\xadtv\xc3\xa1ny.crt\n";
    const std::string system =
        "[boot]\r\nshell=progman.exe\r\n[386Enh]\r\nEMMExclude=C000-CFFF\r\n";
    Start({{"system.ini", system}, {"ca-certificates.conf", certificates}});
    // The change is made in the first line, which is plain ASCII; the accented name in the second
    // line stays, so both sides still have to be recognized as UTF-8.
    t.File("windows/ca-certificates.conf", "!" + certificates);
    t.File("windows/system.ini", "[boot]\nshell=progman.exe\r\n[386Enh]\nEMMExclude=C000-CFFF");

    ContentChange certs = Change(1);
    ASSERT_EQ(certs.status, ContentChange::Status::Compared);
    EXPECT_EQ(certs.diff.oldEncoding, TextEncoding::Utf8);
    EXPECT_EQ(certs.diff.newEncoding, TextEncoding::Utf8);
    EXPECT_TRUE(certs.Notes().empty());

    ContentChange ini = Change(0);
    ASSERT_EQ(ini.status, ContentChange::Status::Compared);
    EXPECT_EQ(ini.diff.kind, ContentDiff::Kind::LineEndsOnly);
    const std::vector<std::string> notes = ini.Notes();
    EXPECT_TRUE(Has(notes, J("改行コードだけが変わった行: 1, 3")));
    EXPECT_TRUE(Has(notes, J("最後の行の改行がなくなりました")));
}

TEST_F(ContentChangeTest, AFileWithoutACopySaysWhy) {
    // Snapshot order: huge.ini, big.ini, b.ini, a.ini; the run holds three blocks, two of
    // them taken by big.ini.
    Start({{"huge.ini", std::string(9000, 'h')},
           {"big.ini", std::string(5000, 'g')},
           {"b.ini", std::string(5000, 'b')},
           {"a.ini", "a"}},
          {true, 8192, 12288});
    // 9000 bytes are over the limit of 8192 for one file, so this copy is refused before the limit
    // of the run matters.
    ContentChange tooLarge = Change(0);
    EXPECT_EQ(tooLarge.status, ContentChange::Status::NoCopy);
    EXPECT_EQ(tooLarge.copy.missing, NoCopyReason::TooLarge);
    EXPECT_TRUE(Has(tooLarge.Notes(), J("開始時の内容は保存されていません")));
    EXPECT_TRUE(Has(tooLarge.Notes(), J("1 つあたりの上限 (8192 バイト)")));
    EXPECT_EQ(Change(1).status, ContentChange::Status::Compared);
    // A block is 4096 bytes, so the run holds 12288 / 4096 = 3. big.ini takes two for its 5000
    // bytes, and b.ini needs two where one is left. The single byte of a.ini would fit into that
    // block but is refused as well, which keeps the rule simple: after the first file that does
    // not fit, none is stored.
    ContentChange runLimit = Change(2);
    EXPECT_EQ(runLimit.copy.missing, NoCopyReason::RunLimit);
    EXPECT_TRUE(Has(runLimit.Notes(), J("1 回あたりの上限 (12288 バイト、") +
                                          std::to_string(StoreLimits::kDefaultFiles) +
                                          J(" ファイル) に達していた")));
    EXPECT_FALSE(runLimit.HasLines());
    // A file after the one that did not fit has the same reason.
    EXPECT_EQ(Change(3).copy.missing, NoCopyReason::RunLimit);

    // The first field switches storing off. The file's one byte is well below both limits, so the
    // note must give the switch as the reason and not a limit.
    Start({{"win.ini", "a"}}, {false, 100, 100});
    EXPECT_TRUE(Has(Change(0).Notes(), J("「変更内容を保存」が切られていた")));
}

TEST_F(ContentChangeTest, DamagedCopyOrUnreadableFileShowsNoLines) {
    Start({{"win.ini", "[windows]\r\n"}, {"system.ini", "[boot]\r\n"}});
    // Damages the copy inside the store, not win.ini itself, so the file can still be read but
    // there is nothing sound to compare it with. The copy of entry 1 stays whole for the steps
    // below.
    testing::DamageFirstCopy(t / "program/run");
    ContentChange damaged = Change(0);
    EXPECT_EQ(damaged.status, ContentChange::Status::CopyDamaged);
    EXPECT_FALSE(damaged.HasLines());
    EXPECT_TRUE(Has(damaged.Notes(), J("壊れているため、表示できません")));

    // A file that is gone shows what it held at the start, every line removed.
    fs::remove(Host("system.ini"));
    ContentChange gone = Change(1);
    EXPECT_EQ(gone.status, ContentChange::Status::FileMissing);
    ASSERT_TRUE(gone.HasLines());
    ASSERT_EQ(gone.diff.lines.size(), 1u);
    EXPECT_EQ(gone.diff.lines[0].kind, DiffLineKind::Removed);
    EXPECT_TRUE(Has(gone.Notes(), J("ファイルは現在ありません。")));
    // A directory now takes the place of the file: the path exists but cannot be read as a file,
    // which must be told apart from a missing one. The removal above has to come first, as a
    // directory cannot be created over a file.
    fs::create_directory(Host("system.ini"));
    ContentChange unreadable = Change(1);
    EXPECT_EQ(unreadable.status, ContentChange::Status::FileUnreadable);
    EXPECT_TRUE(
        Has(unreadable.Notes(), J("現在のファイルを読めません: 通常のファイルではありません")));
}

TEST_F(ContentChangeTest, StoreMessagesNameTheProblem) {
    StoreLoad load;
    load.state = StoreState::Damaged;
    load.problem = ManifestProblem::ChecksumWrong;
    std::string box = store_messages::Damaged(load, "C:\\TOLMI\\RUN");
    EXPECT_EQ(box, J("前回の監視の記録が壊れているため、使用できません:\nC:\\TOLMI\\RUN\n"
                     "記録の内容がチェックサムと一致しません"));

    // With no problem in the manifest itself, the message falls back on the failure of reading it,
    // including the system's own text.
    load.problem = ManifestProblem::None;
    load.failure = {FileStatus::ReadFailed, "Input/output error"};
    EXPECT_TRUE(
        store_messages::Damaged(load, "x").ends_with(J("読み込めません (Input/output error)")));

    Snapshot run;
    for (int i = 0; i < 30; ++i) run.entries.emplace_back("f" + std::to_string(i) + ".ini", "f");
    // These are indexes into run.entries, which is how the message finds the names.
    load.damagedCopies = {0, 1, 2};
    EXPECT_EQ(
        store_messages::CopiesDamaged(load, run),
        J("次のファイルの開始時の内容が壊れているため、使用できません:\nf0.ini\nf1.ini\nf2.ini"));
    load.damagedCopies.clear();
    // Thirty damaged copies with a limit of 20 names: f0.ini to f19.ini are listed and the other
    // 10 are counted.
    for (std::size_t i = 0; i < 30; ++i) load.damagedCopies.push_back(i);
    EXPECT_TRUE(
        store_messages::CopiesDamaged(load, run, 20).ends_with("f19.ini\n" + J("ほか 10 件")));
}

// Every pair of Wine's own registry files recorded: the lines hidden are those the
// registry's comparison finds rewritten by a start of Wine, and the file is said to have
// changed only there exactly when that comparison says so. Any other file shows all.
TEST(WineRegistryChangeTest, StampLinesAreHiddenAndCounted) {
    StoredCopy copy;
    copy.index = 1;
    for (const char* pair : {"user.reg-regadd", "user.reg-update", "system.reg-update",
                             "system.reg-win98"}) {
        const std::string before = testing::RecordedRegistry(std::string(pair) + ".before");
        const std::string after = testing::RecordedRegistry(std::string(pair) + ".after");
        const ContentChange change = ContentChange::FromBytes(copy, before, after);
        // The expected result comes from the registry comparison on the same two files, so the
        // test fails if the two ever disagree on which lines are stamps.
        const registry::RegistryDiffResult expected =
            registry::DiffRegistries(registry::WineRegistryFile::Parse(before),
                                     registry::WineRegistryFile::Parse(after));
        EXPECT_EQ(change.hiddenLines, expected.hiddenLines) << pair;
        EXPECT_EQ(change.wineStampsOnly, expected.StampsOnly()) << pair;
        for (const DiffLine& line : change.diff.lines) {
            if (line.partner == DiffLine::kNoPartner) continue;
            // Partners are row numbers in the list as shown. Taking hidden rows out moves the rows
            // behind them, so each partner must still lie inside the list and point back at the
            // row that names it.
            ASSERT_LT(line.partner, change.diff.lines.size()) << pair;
            EXPECT_EQ(change.diff.lines[line.partner].partner,
                      static_cast<std::size_t>(&line - change.diff.lines.data()))
                << pair;
        }
        // With more than stamps changed, the row to open at must be a visible change; with stamps
        // alone there is none to ask for.
        if (!expected.StampsOnly()) {
            EXPECT_NE(change.diff.lines[change.diff.firstChangeRow].kind, DiffLineKind::Same)
                << pair;
        }
        // The same bytes not read as a registry (the first line changed) hide nothing.
        const ContentChange plain =
            ContentChange::FromBytes(copy, "x" + before, "x" + after);
        EXPECT_EQ(plain.hiddenLines, 0u) << pair;
        EXPECT_FALSE(plain.wineStampsOnly) << pair;
    }
}

}  // namespace
}  // namespace tolmi
