// レジストリも監視: the Wine prefix's registry files kept at every start beside the pattern's
// files, their changes counted at the stop and shown key by key, exported as a .reg file,
// and never put back while the prefix's wineserver runs. On recorded registry files.
#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <string>
#include <vector>

#include "app/Settings.h"
#include "app/WindowCommands.h"
#include "app/WindowView.h"
#include "monitor/Texts.h"
#include "platform/Text.h"
#include "registry/RegistryExport.h"
#include "store/RegistryCopies.h"
#include "store/RegistryRun.h"
#include "store/RunUndo.h"
#include "tests/PrefixMachine.h"
#include "tests/TempDir.h"
#include "tests/registry/RecordedRegistry.h"

namespace tolmi {
namespace {

using testing::LocalTime;
using testing::PrefixMachine;
using testing::RecordedRegistry;
using testing::TempDir;
using registry::RegistryChange;

// The recorded files are written at one of two times half an hour apart: kOld before a run, kNew
// for what changes during it. A rewritten file thus differs in its time even where its keys are
// the same.
const std::int64_t kOld = LocalTime(2024, 5, 1, 9, 0, 0);
const std::int64_t kNew = LocalTime(2024, 5, 1, 9, 30, 0);

// The prefix as a fresh one is, before the installer: system.reg well over the per-file limit.
struct RegistryMachine : PrefixMachine {
    // Three recordings stand in as the prefix's files under other names: userdef.reg gets one of
    // user.reg whose before and after differ in stamps alone, so each run has one file that is
    // rewritten without a changed key.
    RegistryMachine() {
        Write("system.reg", RecordedRegistry("system.reg-win98.before"), kOld);
        Write("user.reg", RecordedRegistry("user.reg-regadd.before"), kOld);
        Write("userdef.reg", RecordedRegistry("user.reg-update.before"), kOld);
        // 64 KiB is below the size of the recorded system.reg, so a pattern row's own copy of that
        // file is refused. A test that needs it kept there must raise the limit after
        // construction.
        model.paths.storeLimits.perFile = 64 * 1024;
    }
    // A start's copies of the registry are made a moment after it returns, well before an
    // installer run after it has started Wine: the press waits for that moment.
    void Press(const std::string& pattern = "c:\\windows\\*.ini") {
        // The same call starts and stops the run, so the tests press in pairs. Only after a start
        // is the session not idle, and only then is the background work waited for. Without that
        // wait a following write could reach a file before its copy was made, and the copy would
        // be given up.
        model.input.patternText = pattern;
        ToggleMonitoring(model, services);
        if (!model.session.idle) store.Finish();
    }
    // What `wine reg add` and a Wine start leave: one key added in user.reg, userdef.reg
    // rewritten in its stamps alone, system.reg as it was.
    void RegAdd() {
        Write("user.reg", RecordedRegistry("user.reg-regadd.after"), kNew);
        Write("userdef.reg", RecordedRegistry("user.reg-update.after"), kNew);
    }
};

TEST(RegistryRunTest, AStartKeepsTheRegistryWhateverThePatternAndTheStopCountsItsKeys) {
    RegistryMachine m;
    m.Press();
    ASSERT_FALSE(m.model.session.idle);
    // Taken while the run is on: the registry files are kept beside the listing and must not
    // appear in it as rows.
    const std::vector<std::string> listing = m.model.session.rows.Texts();
    ASSERT_EQ(listing.size(), 2u) << "the rows are the pattern's alone";
    for (const std::string& row : listing) EXPECT_EQ(row.find(".reg"), std::string::npos) << row;
    ASSERT_TRUE(m.model.session.registry.kept);
    // Read back from the store and not from the session, so what is checked is the list a later
    // stop will find there.
    std::optional<RegistryCopies> kept = RegistryCopies::Read(m.store);
    ASSERT_TRUE(kept.has_value());
    ASSERT_EQ(kept->files.size(), 3u);
    for (const RegistryCopies::Kept& k : kept->files) {
        EXPECT_TRUE(k.copy.has()) << k.source << ": over the per-file limit all the same";
    }
    // The list has a fixed order: system.reg, user.reg, userdef.reg. The tests below index it by
    // 0, 1 and 2.
    EXPECT_EQ(kept->files[0].source, m.Path("system.reg"));
    // The size is that of the source file: more than 65536 bytes here, and still copied, since the
    // per-file limit is not applied to the registry's copies.
    EXPECT_GT(kept->files[0].copy.content.size, m.model.paths.storeLimits.perFile);

    m.RegAdd();
    m.Press();
    ASSERT_TRUE(m.model.session.idle);
    EXPECT_EQ(m.model.session.notice, Notice::NoChanges) << "no row for the registry files";
    EXPECT_TRUE(m.model.session.registry.compared);
    // Keys are counted, not changes: the added key and the value added inside it are two changes
    // below, but one key here.
    EXPECT_EQ(m.model.session.registry.changedKeys, 1u);
    const WindowView view = ViewOf(m.model);
    EXPECT_TRUE(view.mnuRegistry.enabled);
    EXPECT_NE(view.statusLine.find(T().registryChangedKeys + "1" + T().registryKeysSuffix),
              std::string::npos)
        << view.statusLine;

    const RegistryRunChange changes = RegistryChangesOf(m.model.session, m.model.paths, m.services);
    ASSERT_EQ(changes.files.size(), 1u) << "userdef.reg changed in its stamps alone";
    const RegistryFileChange& user = changes.files[0];
    EXPECT_EQ(user.name, "user.reg");
    ASSERT_TRUE(user.parsed);
    // The new key comes before its value, and each is a change of its own.
    ASSERT_EQ(user.diff.changes.size(), 2u);
    EXPECT_EQ(user.diff.changes[0].kind, RegistryChange::Kind::KeyAdded);
    EXPECT_EQ(user.diff.changes[0].key, "Software\\Tolmi Test");
    EXPECT_EQ(user.diff.changes[1].kind, RegistryChange::Kind::ValueAdded);
    EXPECT_EQ(user.diff.changes[1].value, "Name");
    // Lines that differ but say nothing about keys are left out of the changes and only counted.
    EXPECT_EQ(user.diff.hiddenLines, 2u) << "the Fonts key's stamp and #time=";
}

TEST(RegistryRunTest, WithoutTheOptionOrAPrefixNothingOfTheRegistryIsKept) {
    struct Case {
        const char* what;
        bool option;
        bool prefix;
    };
    for (const Case c : {Case{"option off", false, true}, Case{"no prefix", true, false}}) {
        RegistryMachine m;
        m.model.options.watchRegistry = c.option;
        // The constructor has already written the files, so they stay on disk; only the path that
        // leads to them is taken away.
        if (!c.prefix) m.model.paths.winePrefix.clear();
        m.Press();
        EXPECT_FALSE(m.model.session.registry.kept) << c.what;
        EXPECT_FALSE(RegistryCopies::Read(m.store).has_value()) << c.what;
        // The files do change between the presses, so a missing comparison can only come from
        // nothing having been kept at the start.
        m.RegAdd();
        m.Press();
        EXPECT_FALSE(m.model.session.registry.compared) << c.what;
        EXPECT_FALSE(ViewOf(m.model).mnuRegistry.enabled) << c.what;
        EXPECT_EQ(ViewOf(m.model).statusLine.find(T().registryChangedKeys), std::string::npos);
    }
}

TEST(RegistryRunTest, ARegistryChangedOnlyInItsStampsIsNoChange) {
    RegistryMachine m;
    // In this machine drive d: reaches the directory of the registry files, so this pattern makes
    // them rows of the listing as well as registry copies.
    m.Press("d:\\*.reg");
    m.Write("userdef.reg", RecordedRegistry("user.reg-update.after"), kNew);
    m.Press("d:\\*.reg");
    ASSERT_TRUE(m.model.session.idle);
    // Compared with nothing found is another state than not compared: the status line shows the
    // count 0, where a run without registry copies shows no count. The menu item is disabled in
    // both.
    EXPECT_TRUE(m.model.session.registry.compared);
    EXPECT_EQ(m.model.session.registry.changedKeys, 0u);
    EXPECT_FALSE(ViewOf(m.model).mnuRegistry.enabled);
    EXPECT_NE(ViewOf(m.model).statusLine.find(T().registryChangedKeys + "0"), std::string::npos);
    // Its row, by the rule of times, with the tag and the registry's view saying so.
    ASSERT_EQ(m.model.session.rows.size(), 1u);
    // Holds row indexes, not names: row 0 is the only row, and its file changed in stamps alone.
    EXPECT_EQ(m.model.session.wineStampRows, (std::vector<std::size_t>{0}));
    const std::optional<RegistryFileChange> row =
        RegistryChangeOfRow(m.model.session, m.model.paths, m.services, 0);
    ASSERT_TRUE(row.has_value());
    ASSERT_TRUE(row->parsed);
    // The diff is not empty, it has stamps only; that is why Changed() is false although the
    // file's bytes differ.
    EXPECT_TRUE(row->diff.StampsOnly());
    EXPECT_FALSE(row->Changed());
    const std::vector<std::string> notes = row->Notes();
    ASSERT_FALSE(notes.empty());
    EXPECT_EQ(notes[0], T().registryStampsOnly);
}

TEST(RegistryRunTest, ARegistryRowOverThePerFileLimitIsShownFromTheRegistryCopy) {
    RegistryMachine m;
    m.Press("d:\\*.reg");
    m.Write("system.reg", RecordedRegistry("system.reg-win98.after"), kNew);
    m.Press("d:\\*.reg");
    ASSERT_EQ(m.model.session.rows.size(), 1u);
    EXPECT_EQ(m.model.session.rows.Name(0), "system.reg");
    // The row's own copy was over the limit: the plain diff window would have nothing.
    EXPECT_EQ(ChangeOf(m.model.session, m.model.paths, m.services, 0).status,
              ContentChange::Status::NoCopy);
    const std::optional<RegistryFileChange> row =
        RegistryChangeOfRow(m.model.session, m.model.paths, m.services, 0);
    ASSERT_TRUE(row.has_value());
    ASSERT_TRUE(row->parsed);
    EXPECT_TRUE(row->Changed());
    EXPECT_GT(row->diff.changedKeys, 0u);
    EXPECT_TRUE(row->lines.HasLines()) << "and the plain line diff beside it";
    EXPECT_FALSE(row->lines.copy.has()) << "the undo stays the row's own, which has no copy";
    // system.reg is the one registry file written in this run, so the session's count over all
    // files must equal this row's.
    EXPECT_EQ(m.model.session.registry.changedKeys, row->diff.changedKeys);
}

TEST(RegistryRunTest, TheRunLimitBoundsTheRegistryCopies) {
    RegistryMachine m;
    // Room for user.reg and userdef.reg but not for system.reg, the first in the order.
    m.model.paths.storeLimits.perRun = 128 * 1024;
    m.Press();
    std::optional<RegistryCopies> kept = RegistryCopies::Read(m.store);
    ASSERT_TRUE(kept.has_value());
    ASSERT_EQ(kept->files.size(), 3u);
    EXPECT_EQ(kept->files[0].copy.missing, NoCopyReason::RunLimit);
    EXPECT_TRUE(kept->files[1].copy.has());
    EXPECT_TRUE(kept->files[2].copy.has());
    m.RegAdd();
    m.Press();
    // The key added in user.reg is counted even though another file could not be compared.
    EXPECT_EQ(m.model.session.registry.changedKeys, 1u);
    const RegistryRunChange changes = RegistryChangesOf(m.model.session, m.model.paths, m.services);
    // system.reg did not change, but without a copy that cannot be known, so it is listed as a
    // problem. userdef.reg was compared, differs in stamps alone and is left out.
    ASSERT_EQ(changes.files.size(), 2u) << "system.reg without its copy is said, not hidden";
    EXPECT_EQ(changes.files[0].name, "system.reg");
    EXPECT_EQ(changes.files[0].lines.status, ContentChange::Status::NoCopy);
    EXPECT_EQ(changes.problems, 1u);
}

// What cannot be read key by key gets the plain line diff with a note saying why, on
// either side; nothing of it is counted as keys.
TEST(RegistryRunTest, ARegistryFileThatDoesNotParseGetsThePlainDiffWithANote) {
    const std::string good = RecordedRegistry("user.reg-regadd.before");
    // The first line with its line break, taken from a real recording, so that the broken key
    // lines below are reached and the file is not refused for its header.
    const std::string header = good.substr(0, good.find('\n') + 1);
    struct Case {
        const char* what;
        std::string after;
        registry::RegistryProblem problem;
    };
    const std::vector<Case> cases = {
        {"not Wine's", "REGEDIT4\n\n[HKEY_CURRENT_USER\\x]\n", registry::RegistryProblem::NotWineRegistry},
        {"cut short", good.substr(0, good.find('\n', good.size() / 2)),
         registry::RegistryProblem::CutShort},
        {"broken escape", header + "\n[Software\\\\A\\x] 1\n", registry::RegistryProblem::BrokenEscape},
        {"key line unclosed", header + "\n[Software\\\\A 1\n", registry::RegistryProblem::BrokenKeyLine},
    };
    for (const Case& c : cases) {
        // A new machine for each case, since the broken file and the finished session would carry
        // over into the next one.
        RegistryMachine m;
        m.Press();
        m.Write("user.reg", c.after, kNew);
        m.Press();
        EXPECT_TRUE(m.model.session.registry.compared) << c.what;
        EXPECT_EQ(m.model.session.registry.changedKeys, 0u) << c.what;
        // A file that cannot be parsed adds to the problems and leaves the key count at 0, so the
        // status line can tell it from a registry without changes.
        EXPECT_EQ(m.model.session.registry.problems, 1u) << c.what;
        EXPECT_NE(ViewOf(m.model).statusLine.find(T().registryNotCompared), std::string::npos);
        const RegistryRunChange changes =
            RegistryChangesOf(m.model.session, m.model.paths, m.services);
        ASSERT_EQ(changes.files.size(), 1u) << c.what;
        const RegistryFileChange& f = changes.files[0];
        EXPECT_FALSE(f.parsed) << c.what;
        EXPECT_EQ(f.problem, c.problem) << c.what;
        // The copy was made from the good recording; the broken text is in the file as it is at
        // the stop. The flag tells which of the two sides failed.
        EXPECT_FALSE(f.problemInCopy) << c.what;
        ASSERT_FALSE(f.Notes().empty());
        // The first note must begin with these two texts; what follows them is not checked.
        EXPECT_EQ(f.Notes()[0].find(T().registryPlainOnly + T().registryInFile), 0u) << c.what;
        EXPECT_TRUE(f.lines.HasLines()) << c.what;
    }
}

// A registry file of 100 MB is no registry Wine writes: it is not kept (the run's limit), and
// the stop says it has no copy rather than comparing it with anything.
TEST(RegistryRunTest, AHugeRegistryFileIsNotKeptAndSaysWhy) {
    RegistryMachine m;
    // Makes the file 104857600 bytes long without writing them out; the added part reads as zeros.
    std::filesystem::resize_file(m.Path("userdef.reg"), 100u << 20);
    m.Press();
    std::optional<RegistryCopies> kept = RegistryCopies::Read(m.store);
    ASSERT_TRUE(kept.has_value());
    // The reason is the run's limit although the file is far over the per-file one too, because
    // that one does not count for registry copies.
    EXPECT_EQ(kept->files[2].copy.missing, NoCopyReason::RunLimit);
    // The size is noted even where no copy was made.
    EXPECT_EQ(kept->files[2].copy.content.size, 100u << 20);
    m.RegAdd();
    m.Press();
    // RegAdd replaces the huge file by a small one that would parse, but with no copy to set
    // against it, it is a problem. The one key is user.reg's.
    EXPECT_EQ(m.model.session.registry.changedKeys, 1u);
    EXPECT_EQ(m.model.session.registry.problems, 1u);
    const RegistryRunChange changes = RegistryChangesOf(m.model.session, m.model.paths, m.services);
    // user.reg comes first and userdef.reg second; system.reg has a copy and did not change, so it
    // is absent.
    ASSERT_EQ(changes.files.size(), 2u);
    EXPECT_EQ(changes.files[1].name, "userdef.reg");
    EXPECT_EQ(changes.files[1].lines.status, ContentChange::Status::NoCopy);
    EXPECT_FALSE(changes.files[1].Notes().empty());
}

TEST(RegistryRunTest, TheExportHoldsEveryChangedHiveUnderItsRoot) {
    RegistryMachine m;
    m.Press();
    m.RegAdd();
    m.Write("system.reg", RecordedRegistry("system.reg-win98.after"), kNew);
    m.Press();
    const RegistryRunChange changes = RegistryChangesOf(m.model.session, m.model.paths, m.services);
    // system.reg and user.reg; userdef.reg was rewritten too, but in its stamps alone, so it gives
    // the export nothing.
    ASSERT_EQ(changes.files.size(), 2u);
    const std::string out = m.tmp / "changes.reg";
    // A value the export would not arrive at here, so that the 0 below shows it was really set.
    std::size_t leftOut = 99;
    ASSERT_TRUE(ExportRegistryChanges(changes, m.files, out, &leftOut).ok());
    EXPECT_EQ(leftOut, 0u);
    const std::string bytes = TempDir::Read(out);
    // テスト値 needs the Unicode form.
    ASSERT_EQ(bytes.substr(0, 2), "\xff\xfe");
    // Skips the two bytes of the mark and takes each further pair as one unit, which presumes a
    // little-endian host.
    const std::u16string text(reinterpret_cast<const char16_t*>(bytes.data() + 2),
                              (bytes.size() - 2) / 2);
    const std::string utf8 = text::Utf16ToUtf8(text);
    EXPECT_EQ(utf8.find("Windows Registry Editor Version 5.00\r\n"), 0u);
    // Each hive goes under its own root: the keys of system.reg under HKEY_LOCAL_MACHINE, those of
    // user.reg under HKEY_CURRENT_USER.
    EXPECT_NE(utf8.find("[HKEY_LOCAL_MACHINE\\"), std::string::npos);
    EXPECT_NE(utf8.find("[HKEY_CURRENT_USER\\Software\\Tolmi Test]\r\n\"Name\"=\"テスト値\"\r\n"),
              std::string::npos);
    EXPECT_EQ(utf8.find("REGEDIT4"), std::string::npos) << "one header for all";
}

// A restore of a registry file waits for its prefix's wineserver: the window asks first,
// and the undo itself refuses while one runs, whatever asked it.
TEST(RegistryRunTest, ARegistryFileIsNeverRestoredWhileItsWineserverRuns) {
    RegistryMachine m;
    // 16 MiB, so that size keeps no row from having its own copy. An undo works from that copy and
    // not from the registry's.
    m.model.paths.storeLimits.perFile = 16 * 1024 * 1024;
    m.Press("d:\\*.reg");
    m.RegAdd();
    m.Press("d:\\*.reg");
    ASSERT_EQ(m.model.session.rows.size(), 2u);
    // The order of the two rows is not taken for granted; the other one is userdef.reg.
    const std::size_t user = m.model.session.rows.Name(0) == "user.reg" ? 0 : 1;
    ASSERT_EQ(m.model.session.rows.Name(user), "user.reg");
    // The content after the change: as long as an undo is refused, the file must stay exactly
    // this.
    const std::string changed = TempDir::Read(m.Path("user.reg"));

    m.wine.running = true;
    const RegistryRestoreCheck check = CheckRegistryRestore(m.model.session, m.wine, {user});
    EXPECT_TRUE(check.Refused());
    // The check hands over the prefix it found, which is what ClearWineServer needs further down.
    ASSERT_TRUE(check.prefix.has_value());
    EXPECT_EQ(check.prefix->dir(), m.prefix);
    // Called straight after the refused check, with the server still running: the undo looks for
    // itself and does not rely on the window having asked.
    EXPECT_FALSE(UndoRow(m.model, m.services, user));
    EXPECT_EQ(TempDir::Read(m.Path("user.reg")), changed);
    ASSERT_FALSE(m.box.shown.empty());
    EXPECT_EQ(m.box.shown.back().text.find(T().registryServerStill), 0u);

    UndoRun(m.model, m.services);
    EXPECT_EQ(TempDir::Read(m.Path("user.reg")), changed) << "nor with all the others";
    // The message for the whole run may have other text before this sentence, so it is searched
    // for anywhere and not just at the start.
    EXPECT_NE(m.box.shown.back().text.find(T().registryServerStill), std::string::npos);

    // The fake server will not end when told to, so End reports it as still running; waiting then
    // sees it gone, and the undo becomes possible.
    m.wine.endResult = WineServerEnd::StillRunning;
    EXPECT_EQ(ClearWineServer(m.wine, *check.prefix, ServerChoice::End), ServerCleared::StillRunning);
    EXPECT_EQ(ClearWineServer(m.wine, *check.prefix, ServerChoice::Wait), ServerCleared::Gone);
    // The state is looked up anew at each check, so the same row that was refused above is now
    // free to be restored.
    EXPECT_EQ(CheckRegistryRestore(m.model.session, m.wine, {user}).state,
              RegistryRestoreCheck::State::ServerNotRunning);
    EXPECT_TRUE(UndoRow(m.model, m.services, user));
    EXPECT_EQ(TempDir::Read(m.Path("user.reg")), RecordedRegistry("user.reg-regadd.before"));
}

TEST(RegistryRunTest, TheOptionFollowsTheDrivesUntilTheUserChangesIt) {
    struct Case {
        const char* what;
        const char* stored;  // the key's line, or none
        bool prefix;
        bool expected;
    };
    // A stored key wins over the prefix, as the last two cases show with each set against the
    // other. Without a key the option is on exactly when there is a prefix.
    for (const Case c : {Case{"prefix, no key", nullptr, true, true},
                         Case{"no prefix, no key", nullptr, false, false},
                         Case{"prefix, key 0", "WatchRegistry=0", true, false},
                         Case{"no prefix, key 1", "WatchRegistry=1", false, true}}) {
        PrefixMachine m;
        const std::string ini = m.prefix + "/drive_c/TOLMI/tolmi.ini";
        // Without a stored key the file still exists, with an unrelated section, so what is tested
        // is a missing key and not a missing file.
        const std::string before =
            c.stored ? "[Store]\r\n" + std::string(c.stored) + "\r\n" : std::string("[x]\r\n");
        TempDir::Write(ini, before);
        ReadRegistrySetting(m.model, m.profile, c.prefix ? m.prefix : std::string());
        EXPECT_EQ(m.model.options.watchRegistry, c.expected) << c.what;
        ASSERT_TRUE(SaveSettings(m.model, m.profile).saved);
        // The text looked for is the opposite of the expected value: with the option on it is
        // WatchRegistry=0, which must not be there before the tick and must be there after it.
        EXPECT_EQ(TempDir::Read(ini).find("WatchRegistry=" + std::string(c.expected ? "0" : "1")),
                  std::string::npos)
            << c.what << ": nothing written unchanged";
        ToggleTick(m.model, Tick::WatchRegistry);
        ASSERT_TRUE(SaveSettings(m.model, m.profile).saved);
        EXPECT_NE(TempDir::Read(ini).find("WatchRegistry=" + std::string(c.expected ? "0" : "1")),
                  std::string::npos)
            << c.what;
    }
}

// The copies are made a moment after the start returns: a file that is no longer the one the
// start found by then (replaced as Wine replaces it, or written in place) is given up, never
// kept as the start's content.
TEST(RegistryRunTest, AFileChangedBeforeItsCopyWasMadeHasNone) {
    RegistryMachine m;
    // A store of its own, apart from the machine's, because this test calls Keep directly and
    // never presses the button.
    RunStore other(m.files, m.tmp.Dir("other"));
    ASSERT_TRUE(m.files.MakeDirectory(other.Directory()).ok());
    // The background work held up until the files have changed.
    std::promise<void> gate;
    // A shared future can be copied, and so can the lambda that holds it; a plain future would
    // make the lambda movable only.
    std::shared_future<void> open = gate.get_future().share();
    // Must be queued before Keep is called, so that the copying waits behind it.
    other.Later([open] { open.wait(); });
    const RegistryCopies found = RegistryCopies::Keep(
        other, {m.Path("system.reg"), m.Path("user.reg"), m.Path("userdef.reg")}, 1u << 30);
    // Keep returns before the copying, so its own result still names a copy for every file; only
    // the list written afterwards tells which were really made.
    for (const RegistryCopies::Kept& k : found.files) EXPECT_TRUE(k.copy.has()) << k.source;
    // Both ways a file can change: Write puts a new file in its place, WriteInPlace alters the
    // same one. Either has to be noticed.
    m.Write("user.reg", RecordedRegistry("user.reg-regadd.after"), kNew);
    m.WriteInPlace("userdef.reg", RecordedRegistry("user.reg-update.after"), kNew);
    // The gate must open before Finish, which waits for the background work and would otherwise
    // never return.
    gate.set_value();
    other.Finish();
    // Parsed from the list file in the store, not taken from the earlier result, which was made
    // before the files changed.
    const std::optional<RegistryCopies> kept = RegistryCopies::Parse(
        TempDir::Read(other.Directory() + "/" + std::string(RegistryCopies::kListName)));
    ASSERT_TRUE(kept.has_value());
    ASSERT_EQ(kept->files.size(), 3u);
    EXPECT_TRUE(kept->files[0].copy.has()) << "system.reg stayed as it was";
    for (std::size_t i : {1u, 2u}) {
        EXPECT_EQ(kept->files[i].copy.missing, NoCopyReason::Unreadable) << kept->files[i].source;
        EXPECT_EQ(kept->files[i].copy.problem, T().storeKeptChanging);
    }
    // The surviving copy is read back and compared byte for byte, so an entry that merely claims a
    // copy would not be enough.
    const ReadOutcome system = RegistryCopies::ReadCopy(other, kept->files[0], 1u << 30);
    ASSERT_TRUE(system.ok());
    EXPECT_EQ(system.bytes, RecordedRegistry("system.reg-win98.before"));
}

TEST(RegistryRunTest, TheListOfCopiesIsUsedOnlyWhole) {
    RegistryCopies list;
    // One entry of each kind: with a copy, unreadable with its problem text, and over the run's
    // limit with only a size.
    list.files.resize(3);
    list.files[0].source = "/p/system.reg";
    list.files[0].copy.index = 1;
    list.files[0].copy.content = {100, 0x1234};
    list.files[0].copy.frame = {40, 0x99};
    list.files[0].copy.length = 40;
    list.files[0].copy.mode = {0100644, 0, 0};
    // The name holds a space and a three-byte UTF-8 character; both must come back unchanged from
    // the text form.
    list.files[1].source = "/p/user \xe3\x83\x86.reg";
    list.files[1].copy.missing = NoCopyReason::Unreadable;
    list.files[1].copy.problem = "no such file";
    list.files[2].source = "/p/userdef.reg";
    list.files[2].copy.missing = NoCopyReason::RunLimit;
    list.files[2].copy.content.size = 1u << 30;
    const std::string text = list.ToText();
    std::optional<RegistryCopies> back = RegistryCopies::Parse(text);
    ASSERT_TRUE(back.has_value());
    ASSERT_EQ(back->files.size(), 3u);
    EXPECT_EQ(back->files[0].source, "/p/system.reg");
    EXPECT_EQ(back->files[0].copy, list.files[0].copy);
    EXPECT_EQ(back->files[1].source, list.files[1].source);
    EXPECT_EQ(back->files[1].copy, list.files[1].copy);
    EXPECT_EQ(back->files[2].copy, list.files[2].copy);

    // Only absolute paths name a source.
    RegistryCopies relative = list;
    // One relative path among three entries refuses the whole list. The text is made anew by
    // ToText, so the path is all that differs from the list accepted above.
    relative.files[2].source = "userdef.reg";
    EXPECT_FALSE(RegistryCopies::Parse(relative.ToText()).has_value());

    std::string altered = text;
    // Flips the lowest bit of the first character after the word. A digit stays a digit that way,
    // '0' becoming '1', so the form of the line does not give the change away.
    altered[text.find("copy ") + 5] ^= 1;
    // The list less its last byte, its first half, the altered one, nothing at all, and a checksum
    // line with no list: none may yield even a part of the entries.
    for (const std::string& bad : {text.substr(0, text.size() - 1), text.substr(0, text.size() / 2),
                                   altered, std::string(), std::string("checksum 00\n")}) {
        EXPECT_FALSE(RegistryCopies::Parse(bad).has_value()) << bad;
    }
}

}  // namespace
}  // namespace tolmi
