#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/MainWindowModel.h"
#include "app/MonitoringRun.h"
#include "app/Startup.h"
#include "app/WindowCommands.h"
#include "app/WindowView.h"
#include "monitor/Texts.h"
#include "platform/ContentHash.h"
#include "platform/HostCompressedFiles.h"
#include "platform/Text.h"
#include "store/RunStore.h"
#include "store/RunStoreSteps.h"
#include "store/RunUndo.h"
#include "store/StoreServices.h"
#include "tests/DirectoryReadFault.h"
#include "tests/FileSizeLimit.h"
#include "tests/Japanese.h"
#include "tests/PermissionsEnforced.h"
#include "tests/StoreSnapshot.h"
#include "tests/TempDir.h"
#include "tests/TestMachine.h"
#include "tests/platform/ChildProcess.h"

namespace tolmi {
namespace {

using testing::LocalTime;
using testing::TempDir;
namespace fs = std::filesystem;

using testing::J;

struct NoWindow final : WindowHost {
    void ShowWindow() override {}
    void SetListTabStops(int, int) override {}
};

const std::int64_t kOld = LocalTime(1995, 7, 14, 9, 5, 7);
const std::int64_t kNew = LocalTime(1995, 7, 15, 18, 30, 0);

// The program in C:\TOLMI with its run store, C:\WINDOWS with three ini files, and a way
// to start the program again on the same disk as after a kill: a new window model and a
// store object that knows only what is on the disk.
class RunStoreLifeTest : public ::testing::Test, protected testing::TestMachine {
  protected:
    void SetUp() override {
        tmp.Dir("c/TOLMI");
        clock.now = LocalTime(2024, 3, 1, 14, 2, 0);
        Windows("WIN.INI", "[windows]\r\nload=\r\n");
        Windows("SYSTEM.INI", "[boot]\r\n");
        Windows("CONTROL.INI", "[current]\r\n");
        services.store = store.get();
        Load();
    }

    std::string Windows(const std::string& name, const std::string& bytes,
                        std::int64_t time = kOld) {
        std::string path = tmp.File("c/WINDOWS/" + name, bytes);
        TempDir::SetTime(path, time);
        return path;
    }
    std::string StoreDir() const { return tmp / "c/TOLMI/run"; }
    std::string Settings() const { return tmp / "c/TOLMI/tolmi.ini"; }

    void Load(const std::string& commandLine = {}) {
        LoadStep(model, services, window, {"C:\\TOLMI", commandLine});
    }
    void Start(const std::string& pattern = "c:\\windows\\*.ini") {
        model.input.patternText = pattern;
        ToggleMonitoring(model, services);
    }
    void Press() { ToggleMonitoring(model, services); }

    // The program ends without its closing step (a kill) and starts again.
    void Restart(std::vector<int> answers = {}) { RestartOn(services, std::move(answers)); }
    // The same, on the drives of `on`.
    void RestartOn(StoreServices& on, std::vector<int> answers = {}) {
        model = MainWindowModel{};
        store = std::make_unique<RunStore>(files, tmp / "c/TOLMI");
        services.store = store.get();
        on.store = store.get();
        box.shown.clear();
        box.answers.assign(answers.begin(), answers.end());
        LoadStep(model, on, window, {"C:\\TOLMI", {}});
    }

    // Every file of the store with its bytes.
    std::map<std::string, std::string> StoreFiles() const {
        std::map<std::string, std::string> kept;
        for (const std::string& name : StoreNames())
            kept[name] = TempDir::Read(StoreDir() + "/" + name);
        return kept;
    }

    std::vector<std::string> StoreNames() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(StoreDir()))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    std::vector<std::string> Boxes() const {
        std::vector<std::string> texts;
        for (const auto& b : box.shown) texts.push_back(b.text);
        return texts;
    }

    HostCompressedFiles files;
    std::unique_ptr<RunStore> store = std::make_unique<RunStore>(files, tmp / "c/TOLMI");
    NoWindow window;
};

// The whole life of a run in the store: it is there as soon as the start ends, with its
// copies; the stop records itself; the next start asks nothing about it.
TEST_F(RunStoreLifeTest, AStartKeepsTheRunAndAStopClosesIt) {
    model.options.backup[2] = true;
    Start();
    ASSERT_FALSE(model.session.idle);
    EXPECT_TRUE(model.session.store.holdsRun && model.session.store.runSaved);
    EXPECT_TRUE(ViewOf(model).mnuSuspend.enabled);
    EXPECT_FALSE(ViewOf(model).mnuUndoAll.enabled);
    ASSERT_TRUE(fs::exists(StoreDir() + "/manifest"));

    RunStore reader(files, tmp / "c/TOLMI");
    StoreLoad load = reader.Load();
    ASSERT_EQ(load.state, StoreState::Open);
    const RunManifest& run = reader.Manifest();
    EXPECT_EQ(run.pattern, "c:\\windows\\*.ini");
    EXPECT_EQ(run.startTime, model.session.startTime);
    EXPECT_EQ(run.backupStamps[2], model.session.backupStamps[2]);
    EXPECT_FALSE(run.backupStamps[2].empty());
    ASSERT_EQ(load.start.entries.size(), 3u);
    EXPECT_EQ(load.start.entries[0].Name(), "win.ini");
    EXPECT_EQ(load.start.HostPath(0), tmp / "c/WINDOWS/WIN.INI");
    EXPECT_EQ(load.start.entries[0].Mtime(), kOld);
    ASSERT_EQ(run.copies.size(), 3u);
    for (const StoredCopy& c : run.copies) {
        EXPECT_TRUE(c.has());
        EXPECT_FALSE(c.timeChanged);
    }
    EXPECT_EQ(reader.ReadCopy(0, 1000).bytes, "[windows]\r\nload=\r\n");

    Windows("WIN.INI", "[windows]\r\nload=setup.exe\r\n", kNew);
    Press();
    ASSERT_TRUE(model.session.idle);
    EXPECT_FALSE(ViewOf(model).mnuSuspend.enabled);
    EXPECT_TRUE(ViewOf(model).mnuUndoAll.enabled);
    EXPECT_EQ(reader.Load().state, StoreState::Stopped);
    EXPECT_EQ(reader.Manifest().stopTime, model.session.stopTime);

    // The stopped run stays until the next start, which asks nothing about it.
    Restart();
    EXPECT_TRUE(box.shown.empty());
    EXPECT_TRUE(model.session.idle);
    EXPECT_TRUE(fs::exists(StoreDir() + "/manifest"));
    EXPECT_FALSE(model.session.store.holdsRun);
    EXPECT_FALSE(ViewOf(model).mnuUndoAll.enabled);
}

// A start whose store takes a while keeps the window painted, the listing shown under the
// label that says what is done, without letting any event run; its end looks as always.
TEST_F(RunStoreLifeTest, ALongStoreKeepsTheWindowPainted) {
    for (int i = 0; i < 60; ++i) Windows("F" + std::to_string(i) + ".INI", "[x]\r\n");
    struct Painted {
        bool messageVisible;
        std::string message;
        std::size_t rows;
    };
    std::vector<Painted> painted;
    yield.onPaint = [&] {
        painted.push_back({ViewOf(model).lblMessageVisible, ViewOf(model).lblMessageCaption,
                           model.session.rows.size()});
    };
    clock.step = 0.05;
    Start();
    ASSERT_FALSE(model.session.idle);
    EXPECT_TRUE(model.session.store.runSaved);
    std::size_t saving = 0;
    for (const Painted& p : painted) {
        EXPECT_TRUE(p.messageVisible);
        if (p.message != T().savingRun) continue;
        ++saving;
        EXPECT_EQ(p.rows, 63u) << "the listing is there under the label";
    }
    EXPECT_GE(saving, 10u);
    EXPECT_FALSE(ViewOf(model).lblMessageVisible);
    EXPECT_EQ(yield.count, 1) << "events run once, at the end of the start, as always";
    RunStore reader(files, tmp / "c/TOLMI");
    EXPECT_EQ(reader.Load().state, StoreState::Open);
    EXPECT_EQ(reader.Manifest().copies.size(), 63u);
}

// Killed during a run: the next start offers the run, and Yes brings the window back as the
// start left it (no new snapshot, the backup stamps of that start), so that the stop
// reports what changed since the first start, also while the program was not running.
TEST_F(RunStoreLifeTest, ARunKilledIsResumedAsItsStartLeftIt) {
    model.options.backup[2] = true;
    Start();
    const std::vector<std::string> listing = model.session.rows.Texts();
    const std::string startTime = model.session.startTime;
    const std::string stamp = model.session.backupStamps[2];

    // While the program is gone, an installer changes one file, adds one, removes one.
    Windows("WIN.INI", "[windows]\r\nload=setup.exe\r\n", kNew);
    Windows("SETUP.INI", "[setup]\r\n", kNew);
    fs::remove(tmp / "c/WINDOWS/CONTROL.INI");
    clock.now = LocalTime(2024, 3, 1, 15, 0, 0);

    Restart({mb::kIdYes});
    ASSERT_EQ(box.shown.size(), 1u);
    EXPECT_EQ(box.shown[0].text,
              J("前回の監視が終了していません。\n対象ファイル: c:\\windows\\*.ini\n"
                "監視開始時刻: ") +
                  startTime + J("\n監視を続けますか ?"));
    EXPECT_EQ(box.shown[0].style, mb::kYesNo + mb::kIconQuestion);
    EXPECT_FALSE(model.session.idle);
    EXPECT_EQ(model.session.rows.Texts(), listing);
    EXPECT_EQ(model.session.startTime, startTime);
    EXPECT_EQ(model.session.backupStamps[2], stamp);
    EXPECT_EQ(ViewOf(model).title, T().titleRunning + "c:\\windows\\*.ini");
    EXPECT_EQ(ViewOf(model).cmdOnOffCaption, T().cmdStop);
    EXPECT_EQ(ViewOf(model).icon, Picture::Monitoring);
    EXPECT_FALSE(ViewOf(model).cboSchDirEnabled);
    EXPECT_TRUE(ViewOf(model).cmdOnOffEnabled);
    EXPECT_EQ(model.input.patternText, "c:\\windows\\*.ini");
    EXPECT_EQ(model.input.patterns.back(), "c:\\windows\\*.ini");
    EXPECT_TRUE(ViewOf(model).mnuSuspend.enabled);

    box.shown.clear();
    Press();
    ASSERT_TRUE(model.session.idle);
    EXPECT_EQ(model.session.rows.Texts(),
              (std::vector<std::string>{T().kindUpdated + "\twin.ini\t95/07/15 18:30:00",
                                        T().kindAdded + "\tsetup.ini\t95/07/15 18:30:00",
                                        T().kindDeleted + "\tcontrol.ini\t95/07/14 09:05:07"}));
    // The backup of that start is compared, and its question is asked.
    ASSERT_EQ(box.shown.size(), 1u);
    EXPECT_NE(box.shown[0].text.find(J("行以降で変更箇所を検出しました。")), std::string::npos);
}

// No discards the run and its copies, and the command line is then honoured; a run that was
// resumed is not stopped again by a command-line start.
TEST_F(RunStoreLifeTest, NoDiscardsTheRunAndYesKeepsTheCommandLineWaiting) {
    Start();
    model = MainWindowModel{};
    store = std::make_unique<RunStore>(files, tmp / "c/TOLMI");
    services.store = store.get();
    box.answers = {mb::kIdYes};
    LoadStep(model, services, window, {"C:\\TOLMI", "/f c:\\windows\\s*.ini"});
    EXPECT_FALSE(model.session.idle);
    EXPECT_EQ(model.session.pattern, "c:\\windows\\*.ini") << "the resumed run, not a new one";
    EXPECT_EQ(model.session.rows.size(), 3u);

    model = MainWindowModel{};
    store = std::make_unique<RunStore>(files, tmp / "c/TOLMI");
    services.store = store.get();
    box.shown.clear();
    box.answers = {mb::kIdNo};
    LoadStep(model, services, window, {"C:\\TOLMI", "/f c:\\windows\\s*.ini"});
    EXPECT_EQ(box.shown.size(), 1u);
    // The command line's run started afterwards, and it is the store's run now.
    EXPECT_FALSE(model.session.idle);
    EXPECT_EQ(model.session.pattern, "c:\\windows\\s*.ini");
    RunStore reader(files, tmp / "c/TOLMI");
    StoreLoad load = reader.Load();
    ASSERT_EQ(load.state, StoreState::Open);
    EXPECT_EQ(reader.Manifest().pattern, "c:\\windows\\s*.ini");
    EXPECT_EQ(load.start.entries.size(), 1u);
}

// RunFiles, set by hand in the settings, cuts the copies in listing order: a file past it
// has none, and its diff window says it was the run's limit; the close writes the settings
// as it found them, and a first close with the store at its defaults writes no [Store].
TEST_F(RunStoreLifeTest, TheCountOfFilesCutsTheCopies) {
    Start();
    Press();
    ClosingStep(model, services);
    EXPECT_EQ(TempDir::Read(Settings()).find("[Store]"), std::string::npos);

    TempDir::Write(Settings(), "[Tolmi]\r\nSaveLog=0\r\n\r\n[Store]\r\nRunFiles=2\r\n");
    Restart();
    EXPECT_EQ(model.paths.storeLimits.files, 2u);
    Start();
    RunStore reader(files, tmp / "c/TOLMI");
    ASSERT_EQ(reader.Load().state, StoreState::Open);
    EXPECT_EQ(reader.Manifest().limits.files, 2u);
    EXPECT_EQ(reader.Manifest().copies.size(), 2u);

    // Listing order: win.ini, system.ini, control.ini.
    for (const char* name : {"WIN.INI", "SYSTEM.INI", "CONTROL.INI"})
        Windows(name, "[new]\r\n", kNew);
    Press();
    ASSERT_EQ(model.session.rows.size(), 3u);
    for (std::size_t row = 0; row < 3; ++row) {
        const bool past = model.session.rows.Name(row) == "control.ini";
        EXPECT_EQ(ActionsOf(model.session, model.paths, services, row).undo, !past) << row;
        ContentChange change = ChangeOf(model.session, model.paths, services, row);
        if (!past) {
            EXPECT_EQ(change.status, ContentChange::Status::Compared);
            continue;
        }
        EXPECT_EQ(change.copy.missing, NoCopyReason::RunLimit);
        std::string notes;
        for (const std::string& n : change.Notes()) notes += n;
        EXPECT_NE(notes.find(J("監視 1 回あたりの上限 (67108864 バイト、2 ファイル) に達していた")),
                  std::string::npos)
            << text::ToUtf8(notes);
    }
    ClosingStep(model, services);
    const std::string written = TempDir::Read(Settings());
    EXPECT_NE(written.find("\r\n[Store]\r\nRunFiles=2\r\n"), std::string::npos) << written;
    for (const char* key : {"KeepCopies", "CompareContent", "FileLimit", "RunLimit="})
        EXPECT_EQ(written.find(key), std::string::npos) << key;
}

TEST_F(RunStoreLifeTest, NoAloneRemovesTheStore) {
    Start();
    Restart({mb::kIdNo});
    EXPECT_TRUE(model.session.idle);
    EXPECT_FALSE(fs::exists(StoreDir()));
    Restart();
    EXPECT_TRUE(box.shown.empty());
}

// 監視を保留して終了: the closing step neither stops the run nor logs it; the next start
// offers it. An ordinary close stops and logs it, and the next start asks nothing.
TEST_F(RunStoreLifeTest, SuspendLeavesTheRunOpenAndCloseStopsIt) {
    model.options.logAtStop = true;
    Start();
    SuspendRun(model);
    ClosingStep(model, services);
    EXPECT_FALSE(fs::exists(tmp / "c/TOLMI/TOLMILOG.TXT"));
    EXPECT_NE(TempDir::Read(Settings()).find("SaveLog=1"), std::string::npos);

    Restart({mb::kIdYes});
    ASSERT_EQ(box.shown.size(), 1u);
    EXPECT_FALSE(model.session.idle);
    EXPECT_TRUE(model.options.logAtStop);
    Windows("SYSTEM.INI", "[boot]\r\nshell=x\r\n", kNew);
    ClosingStep(model, services);
    const std::string log = TempDir::Read(tmp / "c/TOLMI/TOLMILOG.TXT");
    EXPECT_NE(log.find(T().kindUpdated + "\tsystem.ini"), std::string::npos) << log;

    Restart();
    EXPECT_TRUE(box.shown.empty());
    EXPECT_TRUE(model.session.idle);
}

// Suspending needs a run that is on the disk: idle, or a run the store could not keep,
// it does nothing and the closing step stops the run as always.
TEST_F(RunStoreLifeTest, NothingToSuspendWithoutASavedRun) {
    SuspendRun(model);
    EXPECT_FALSE(model.session.store.suspending);

    // A program directory that cannot be written: the run goes on without the store, and
    // the user is told once that it will not survive the end of the program.
    if (!tmp.MakeUnwritable(tmp / "c/TOLMI"))
        GTEST_SKIP() << "this host cannot make a directory that cannot be written";
    Start();
    ASSERT_FALSE(model.session.idle);
    EXPECT_FALSE(model.session.store.runSaved);
    EXPECT_FALSE(ViewOf(model).mnuSuspend.enabled);
    ASSERT_EQ(box.shown.size(), 1u);
    EXPECT_EQ(box.shown[0].text.rfind(
                  J("変更内容を保存できませんでした:\n") + text::FromUtf8(StoreDir()) + "\n", 0),
              0u)
        << text::ToUtf8(box.shown[0].text);
    EXPECT_NE(box.shown[0].text.find(J("プログラムを終了すると続けられません")), std::string::npos);
    SuspendRun(model);
    EXPECT_FALSE(model.session.store.suspending);
    Press();
    EXPECT_TRUE(model.session.idle);
}

// Copies switched off: the run itself is still kept, so it survives a restart.
TEST_F(RunStoreLifeTest, WithoutCopiesTheRunStillSurvives) {
    model.options.keepCopies = false;
    Start();
    RunStore reader(files, tmp / "c/TOLMI");
    ASSERT_EQ(reader.Load().state, StoreState::Open);
    EXPECT_TRUE(reader.Manifest().copies.empty());
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(reader.Manifest().CopyOf(i).missing, NoCopyReason::SwitchedOff);
    EXPECT_EQ(fs::directory_iterator(StoreDir())->path().filename(), "manifest");
    Restart({mb::kIdYes});
    EXPECT_FALSE(model.session.idle);
}

// A damaged store (a hand edit, a disk fault) is told in one box naming it and why, then
// removed; the program starts idle and its next run is kept as usual. A start that was cut
// short before its manifest leaves copies only; they go without a word.
TEST_F(RunStoreLifeTest, ADamagedStoreIsToldOnceAndRemoved) {
    Start();
    std::string manifest = TempDir::Read(StoreDir() + "/manifest");
    manifest[manifest.find("win.ini")] = 'W';
    TempDir::Write(StoreDir() + "/manifest", manifest);
    Restart({mb::kIdYes});
    ASSERT_EQ(box.shown.size(), 1u);
    EXPECT_EQ(box.shown[0].text, J("前回の監視の記録が壊れているため、使用できません:\n") +
                                     text::FromUtf8(StoreDir()) +
                                     J("\n記録の内容がチェックサムと一致しません"));
    EXPECT_EQ(box.shown[0].style, mb::kOk + mb::kIconExclamation);
    EXPECT_TRUE(model.session.idle);
    EXPECT_FALSE(fs::exists(StoreDir()));

    Start();
    EXPECT_TRUE(model.session.store.runSaved);
    Restart();  // killed once more, but this time in the middle of the next start
    fs::remove(StoreDir() + "/manifest");
    Restart();
    EXPECT_TRUE(box.shown.empty());
    EXPECT_FALSE(fs::exists(StoreDir()));

    // A copy that no longer checks out: the run is offered, and said to have lost it.
    Start();
    testing::DamageFirstCopy(StoreDir());
    Restart({mb::kIdYes});
    ASSERT_EQ(box.shown.size(), 2u);
    EXPECT_EQ(box.shown[1].text,
              J("次のファイルの開始時の内容が壊れているため、使用できません:\nwin.ini"));
    EXPECT_FALSE(model.session.idle);
}

// Only the first copy of the program ever reads or writes the store.
TEST_F(RunStoreLifeTest, LaterCopiesNeverTouchTheStore) {
    Start();
    const std::string manifest = TempDir::Read(StoreDir() + "/manifest");
    model = MainWindowModel{};
    model.paths.instanceCount = 2;
    box.shown.clear();
    Load();
    EXPECT_TRUE(box.shown.empty());
    EXPECT_TRUE(model.session.idle);
    Start();
    ASSERT_FALSE(model.session.idle);
    EXPECT_FALSE(model.session.store.holdsRun);
    EXPECT_FALSE(ViewOf(model).mnuSuspend.enabled);
    Press();
    EXPECT_FALSE(ViewOf(model).mnuUndoAll.enabled);
    EXPECT_EQ(TempDir::Read(StoreDir() + "/manifest"), manifest);
}

// A store that the next start cannot read (its manifest or its directory refused, as a
// changed permission or a failing disk does) is not known to be damaged: the user is told
// once why it cannot be used, and it stays as it is, so that the run can still be resumed
// once the store can be read again. Only a new start replaces it.
TEST_F(RunStoreLifeTest, AStoreThatCannotBeReadIsToldAndKept) {
    struct Case {
        const char* what;
        const char* locked;  // what is made unreadable, in the store's directory
    } cases[] = {
        {"the manifest", "/manifest"},
        {"the store's directory", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(StoreDir());
        Restart();
        Start();
        ASSERT_TRUE(model.session.store.runSaved);
        const std::vector<std::string> listing = model.session.rows.Texts();
        const std::vector<std::string> kept = StoreNames();
        const std::string manifest = TempDir::Read(StoreDir() + "/manifest");

        const std::string locked = StoreDir() + c.locked;
        fs::permissions(locked, fs::perms::none);
        {
            testing::PermissionsEnforced enforced;
            Restart({mb::kIdYes});
        }
        std::error_code gone;  // when the store was removed after all
        fs::permissions(locked, fs::perms::owner_all, gone);

        ASSERT_EQ(box.shown.size(), 1u);
        EXPECT_EQ(box.shown[0].text.rfind(T().storeDamaged + "\n", 0), 0u);
        EXPECT_EQ(box.shown[0].style, mb::kOk + mb::kIconExclamation);
        EXPECT_TRUE(model.session.idle);
        ASSERT_TRUE(fs::is_directory(StoreDir()));
        EXPECT_EQ(StoreNames(), kept);
        EXPECT_EQ(TempDir::Read(StoreDir() + "/manifest"), manifest);

        // Readable again: the run is offered and comes back as its start left it.
        Restart({mb::kIdYes});
        ASSERT_EQ(box.shown.size(), 1u);
        EXPECT_NE(box.shown[0].text.find(T().resumeAsk), std::string::npos);
        EXPECT_FALSE(model.session.idle);
        EXPECT_EQ(model.session.rows.Texts(), listing);
    }
}

// A run resumed after a restart reports, like any other, nothing that its start could not
// read: the start's unreadable names and an incomplete read of the directory come back
// from the store with the start snapshot, so that no file that was there all along is
// offered for deletion as an added one.
TEST_F(RunStoreLifeTest, AResumedRunReportsNothingItsStartCouldNotRead) {
    const std::string windows = tmp / "c/WINDOWS";
    struct Case {
        const char* what;
        std::function<void()> before;  // the start cannot read all while this holds
        std::function<void()> after;
        int failAfterEntries = -1;  // a read error after this many entries
    } cases[] = {
        {"an entry whose state cannot be read",
         [&] {
             const std::string locked = tmp.Dir("c/LOCKED");
             tmp.File("c/LOCKED/setup.ini", "there all along");
             fs::create_symlink(locked + "/setup.ini", windows + "/SETUP.INI");
             fs::permissions(locked, fs::perms::none);
         },
         [&] { fs::permissions(tmp / "c/LOCKED", fs::perms::owner_all); }},
        {"a read error part-way through the directory",
         [&] { Windows("SETUP.INI", "there all along", kOld); }, [] {}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(StoreDir());
        fs::remove(windows + "/SETUP.INI");
        fs::remove_all(tmp / "c/LOCKED");
        Restart();
        c.before();
        {
            testing::PermissionsEnforced enforced;
            std::optional<testing::DirectoryReadFault> fault;
            if (c.failAfterEntries >= 0) fault.emplace(windows, c.failAfterEntries, EIO);
            Start();
        }
        c.after();
        ASSERT_FALSE(model.session.idle);
        ASSERT_TRUE(model.session.store.runSaved);
        ASSERT_FALSE(model.session.skipped.empty()) << "the start says what it could not read";
        ASSERT_LT(model.session.rows.size(), 4u) << "the start did miss a file";

        Restart({mb::kIdYes});
        ASSERT_FALSE(model.session.idle);
        Windows("WIN.INI", "x", kNew);
        Press();
        ASSERT_TRUE(model.session.idle);
        for (std::size_t i = 0; i < model.session.rows.size(); ++i) {
            EXPECT_NE(model.session.rows.Kind(i), RowKind::Added) << model.session.rows.Text(i);
        }
        EXPECT_EQ(TempDir::Read(windows + "/SETUP.INI"), "there all along");
    }
}

// A box that kills its own process, as a power loss or a restart of the machine would end
// the program while the box is open, once it shows a text holding `at`.
class KilledAtBox final : public MessageBox {
  public:
    explicit KilledAtBox(std::string at) : at_(std::move(at)) {}
    int Show(std::string_view text, int style, std::optional<std::string_view>) override {
        if (text.find(at_) != std::string_view::npos) ::raise(SIGKILL);
        return (style & 7) == mb::kYesNo ? mb::kIdYes : mb::kIdOk;
    }

  private:
    std::string at_;
};

// The program ended while the stop still asks about a changed start-up file (a restart of
// the machine, a power loss, a kill), before the stop's log entry was written: the run has
// not ended, so the next start offers it again, and its stop then reports and logs what
// changed since the first start. Nothing of the run is lost between a stop that did not
// finish and a start that does not offer it.
TEST_F(RunStoreLifeTest, AStopKilledBeforeItsLogEntryLeavesTheRunToResume) {
    model.options.backup[2] = true;
    model.options.logAtStop = true;
    Start();
    ASSERT_TRUE(model.session.store.runSaved);
    const std::string startTime = model.session.startTime;
    const std::string log = tmp / "c/TOLMI/TOLMILOG.TXT";
    // The start's background work ends first: a forked child has no thread to finish it,
    // and its stop would wait for it for ever.
    store->Wait({});

    pid_t pid = ::fork();
    if (pid == 0) {
        ::alarm(20);
        Windows("WIN.INI", "[windows]\r\nload=setup.exe\r\n", kNew);
        KilledAtBox dies(T().openEditor);
        StoreServices dying{{fs, profile, dies, clipboard, help, pointer, yield, launcher, clock}};
        dying.store = store.get();
        ToggleMonitoring(model, dying);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the stop asked nothing";
    ASSERT_FALSE(fs::exists(log)) << "the stop's log entry was written before the box";

    Restart({mb::kIdYes});
    ASSERT_EQ(box.shown.size(), 1u);
    EXPECT_NE(box.shown[0].text.find(T().resumeAsk), std::string::npos);
    ASSERT_FALSE(model.session.idle);
    EXPECT_EQ(model.session.startTime, startTime);
    model.options.logAtStop = true;
    box.answers = {mb::kIdNo};
    Press();
    ASSERT_TRUE(model.session.idle);
    EXPECT_EQ(model.session.rows.Texts(),
              std::vector<std::string>{T().kindUpdated + "\twin.ini\t95/07/15 18:30:00"});
    EXPECT_NE(TempDir::Read(log).find("  " + T().kindUpdated + "\twin.ini"), std::string::npos);
}

// Closing the window while the run's directory cannot be read: the close cannot stop the
// run, so the log gets an entry saying why, in the log's own form with the close time, and
// the run stays in the store. The next start offers it, and its real stop then appends the
// run's report as a second entry.
TEST_F(RunStoreLifeTest, AClosingThatCannotStopTheRunLogsWhyAndKeepsIt) {
    model.options.logAtStop = true;
    Start();
    ASSERT_TRUE(model.session.store.runSaved);
    const std::string log = tmp / "c/TOLMI/TOLMILOG.TXT";
    clock.now = LocalTime(2024, 3, 1, 14, 30, 0);
    {
        testing::DirectoryReadFault fault(tmp / "c/WINDOWS", 0, EIO);
        ClosingStep(model, services);
    }
    ASSERT_FALSE(model.session.idle);
    ASSERT_EQ(box.shown.size(), 1u);
    const std::string why =
        J("ディレクトリを読めないため、監視を中止できません。"
          "ファイルが削除されたかどうかは分かりません:");
    EXPECT_EQ(box.shown[0].text, why + "\nc:\\windows\\*.ini\n" + FileSystem::ReasonText(EIO));
    const std::string rule(78, '-');
    const std::string closedEntry = "03/01(Fri) 14:02 \x81\x60 03/01(Fri) 14:30\r\n" +
                                    J("対象ファイル: ") + "c:\\windows\\*.ini\r\n  " + why +
                                    " c:\\windows\\*.ini " + FileSystem::ReasonText(EIO) + "\r\n" +
                                    rule + "\r\n";
    EXPECT_EQ(TempDir::Read(log), closedEntry);

    Windows("WIN.INI", "[windows]\r\nload=setup.exe\r\n", kNew);
    clock.now = LocalTime(2024, 3, 1, 15, 0, 0);
    Restart({mb::kIdYes});
    ASSERT_EQ(box.shown.size(), 1u);
    EXPECT_NE(box.shown[0].text.find(T().resumeAsk), std::string::npos) << box.shown[0].text;
    ASSERT_FALSE(model.session.idle);
    EXPECT_TRUE(model.options.logAtStop);
    Press();
    ASSERT_TRUE(model.session.idle);
    EXPECT_EQ(TempDir::Read(log), closedEntry + "03/01(Fri) 14:02 \x81\x60 03/01(Fri) 15:00\r\n" +
                                      J("対象ファイル: ") + "c:\\windows\\*.ini\r\n  " + J("更新") +
                                      "\twin.ini\t95/07/15 18:30:00\r\n" + rule + "\r\n");

    // Stopped for good: the next start offers nothing.
    Restart();
    EXPECT_TRUE(box.shown.empty());
    EXPECT_TRUE(model.session.idle);
}

// A stop on a full disk cannot record itself in the store: the user is told, naming the
// store and the reason, and the run's record stays as its start wrote it, whole, with every
// copy, so that nothing of what the store held is lost.
TEST_F(RunStoreLifeTest, AStopThatCannotBeRecordedKeepsTheRunWhole) {
    Start();
    ASSERT_TRUE(model.session.store.runSaved);
    const std::vector<std::string> kept = StoreNames();
    const std::string manifest = TempDir::Read(StoreDir() + "/manifest");
    Windows("WIN.INI", "x", kNew);
    {
        testing::FileSizeLimit full(64);
        Press();
    }
    ASSERT_TRUE(model.session.idle);
    ASSERT_EQ(box.shown.size(), 1u);
    EXPECT_EQ(box.shown[0].text.rfind(
                  T().storeStopNotSaved + "\n" + text::FromUtf8(StoreDir()) + "\n", 0),
              0u);
    EXPECT_EQ(box.shown[0].style, mb::kOk + mb::kIconExclamation);
    EXPECT_EQ(StoreNames(), kept);
    EXPECT_EQ(TempDir::Read(StoreDir() + "/manifest"), manifest);
    RunStore reader(files, tmp / "c/TOLMI");
    StoreLoad load = reader.Load();
    EXPECT_EQ(load.state, StoreState::Open);
    EXPECT_TRUE(load.damagedCopies.empty());
    EXPECT_EQ(load.start.entries.size(), 3u);
}

// The program on other drives, as after a change of the drive table or of WINEPREFIX: its
// own directory is where it was, its drive C: may lead elsewhere.
struct OtherDrives {
    OtherDrives(DriveTable table, const std::string& programDir, testing::TestMachine& m)
        : fs(std::move(table)),
          profile(fs),
          services{
              {fs, profile, m.box, m.clipboard, m.help, m.pointer, m.yield, m.launcher, m.clock}} {
        fs.SetProgramDirectory("C:\\TOLMI", programDir);
    }
    FileSystem fs;
    Profile profile;
    StoreServices services;
};

// A run left open is offered only where its pattern leads to its own directory. Where it now
// leads to another (drive C: elsewhere, the directory replaced by another at its path, no
// such drive, no such folder on the other drive) the question names both host directories
// and offers no resume: No keeps the run untouched for its own drives, this copy then works
// without the store, and once the run's own drives are back it is offered as ever. A folder
// gone from the run's own drive is still the run's place.
TEST_F(RunStoreLifeTest, AnOpenRunIsResumedOnlyInItsOwnDirectory) {
    const std::string watched = tmp / "c/WINDOWS";
    tmp.File("c2/WINDOWS/WIN.INI", "[other]\r\n");
    tmp.File("c2/WINDOWS/SYSTEM.INI", "[other]\r\n");
    tmp.Dir("c3");
    tmp.Dir("d");
    auto table = [&](char letter, const std::string& dir) {
        DriveTable t;
        t.Set(letter, DriveType::Fixed, tmp / dir);
        t.SetWindowsDirectory("C:\\WINDOWS");
        return t;
    };
    const std::string replaced = tmp / "c/WINDOWS.OLD";
    struct Case {
        const char* what;
        DriveTable drives;
        std::function<void()> arrange, putBack;
        std::string now;  // the directory the question names as the pattern's now
        bool own;
    };
    Case cases[] = {
        {"drive C: elsewhere", table('C', "c2"), {}, {}, tmp / "c2/WINDOWS", false},
        {"the directory replaced at its path", tmp.Drives(),
         [&] {
             fs::rename(watched, replaced);
             tmp.File("c/WINDOWS/WIN.INI", "[new]\r\n");
         },
         [&] {
             fs::remove_all(watched);
             fs::rename(replaced, watched);
         },
         watched, false},
        {"no drive C:", table('D', "d"), {}, {}, "", false},
        {"no such folder on drive C: elsewhere", table('C', "c3"), {}, {}, "", false},
        {"the folder gone from its own drive", tmp.Drives(), [&] { fs::rename(watched, replaced); },
         [&] { fs::rename(replaced, watched); }, "", true},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(StoreDir());
        Restart();
        Start();
        ASSERT_TRUE(model.session.store.runSaved);
        const std::string startTime = model.session.startTime;
        const auto kept = StoreFiles();
        if (c.arrange) c.arrange();

        OtherDrives other(std::move(c.drives), tmp / "c/TOLMI", *this);
        RestartOn(other.services, {mb::kIdNo});
        ASSERT_EQ(box.shown.size(), 1u);
        const std::string asked =
            J("前回の監視が終了していません。\n対象ファイル: c:\\windows\\*.ini\n"
              "監視開始時刻: ") +
            startTime;
        if (c.own) {
            EXPECT_EQ(box.shown[0].text, asked + J("\n監視を続けますか ?"));
            EXPECT_FALSE(fs::exists(StoreDir())) << "No discards the run";
            c.putBack();
            continue;
        }
        EXPECT_EQ(box.shown[0].text,
                  asked +
                      J("\n現在のドライブの割り当てでは、対象ファイルは別のディレクトリにあり"
                        "ます。\n監視したディレクトリ: ") +
                      text::FromUtf8(watched) + J("\n現在のディレクトリ: ") +
                      (c.now.empty() ? J("(見つかりません)") : text::FromUtf8(c.now)) +
                      J("\nこの監視は続けられません。記録を削除しますか ?\n[いいえ] を選ぶと、"
                        "記録は元の割り当てのために残り、このトルミでは変更内容を保存しません。"));
        EXPECT_EQ(box.shown[0].style, mb::kYesNo + mb::kIconQuestion + mb::kDefaultButton2);
        EXPECT_TRUE(model.session.idle);
        EXPECT_TRUE(model.session.store.withheld);
        EXPECT_EQ(StoreFiles(), kept);

        // This copy works without the store: its own run is in memory alone, and nothing of
        // it can be undone.
        if (!c.now.empty()) {
            model.input.patternText = "c:\\windows\\*.ini";
            ToggleMonitoring(model, other.services);
            ASSERT_FALSE(model.session.idle);
            EXPECT_FALSE(model.session.store.holdsRun);
            EXPECT_FALSE(ViewOf(model).mnuSuspend.enabled);
            TempDir::Write(c.now + "/WIN.INI", "[changed]\r\n");
            TempDir::SetTime(c.now + "/WIN.INI", kNew);
            ToggleMonitoring(model, other.services);
            ASSERT_TRUE(model.session.idle);
            EXPECT_EQ(model.session.rows.Texts(),
                      std::vector<std::string>{T().kindUpdated + "\twin.ini\t95/07/15 18:30:00"});
            EXPECT_FALSE(ViewOf(model).mnuUndoAll.enabled);
            EXPECT_EQ(StoreFiles(), kept);
        }

        // On its own drives again, the run is offered as ever.
        if (c.putBack) c.putBack();
        Restart({mb::kIdYes});
        ASSERT_EQ(box.shown.size(), 1u);
        EXPECT_EQ(box.shown[0].text, asked + J("\n監視を続けますか ?"));
        EXPECT_FALSE(model.session.idle);
        EXPECT_EQ(model.session.start.hostDir, watched);
        Press();
        EXPECT_TRUE(model.session.idle);
    }

    // Yes discards the run of another directory, and the copy then keeps its own runs.
    fs::remove_all(StoreDir());
    Restart();
    Start();
    OtherDrives other(table('C', "c2"), tmp / "c/TOLMI", *this);
    RestartOn(other.services, {mb::kIdYes});
    ASSERT_EQ(box.shown.size(), 1u);
    EXPECT_FALSE(fs::exists(StoreDir()));
    EXPECT_FALSE(model.session.store.withheld);
    model.input.patternText = "c:\\windows\\*.ini";
    ToggleMonitoring(model, other.services);
    EXPECT_TRUE(model.session.store.runSaved);
    RunStore reader(files, tmp / "c/TOLMI");
    ASSERT_EQ(reader.Load().state, StoreState::Open);
    EXPECT_EQ(reader.Load().start.hostDir, tmp / "c2/WINDOWS");
}

// The kernel may number the disk differently after a restart of the machine: a run whose
// directory has its inode, at its path, under another device number is still its own. A
// run recorded before directories had an identity is known by its path.
TEST_F(RunStoreLifeTest, ADiskNumberedAnewAfterARestartKeepsTheRun) {
    const std::string dir = "dir " + std::string(tmp / "c/WINDOWS") + " ";
    auto rewrite = [&](const std::function<std::string(const std::string&)>& ids) {
        const std::string path = StoreDir() + "/manifest";
        std::string text = TempDir::Read(path);
        const std::size_t at = text.find(dir);
        ASSERT_NE(at, std::string::npos);
        const std::size_t end = text.find('\n', at);
        text.replace(at + dir.size(), end - at - dir.size(),
                     ids(text.substr(at + dir.size(), end - at - dir.size())));
        const std::size_t last = text.rfind("checksum ");
        const std::string body = text.substr(0, last);
        TempDir::Write(path, body + "checksum " + ContentHash::ToHex(ContentHash::Of(body)) + "\n");
    };
    const std::vector<std::function<std::string(const std::string&)>> edits = {
        [](const std::string& ids) {
            const std::size_t blank = ids.find(' ');
            return std::to_string(std::stoull(ids.substr(0, blank)) + 1) + ids.substr(blank);
        },
        [](const std::string&) { return std::string("0 0"); },
    };
    for (const auto& edit : edits) {
        Restart({mb::kIdNo});
        Start();
        rewrite(edit);
        Restart({mb::kIdYes});
        ASSERT_EQ(box.shown.size(), 1u);
        EXPECT_NE(box.shown[0].text.find(T().resumeContinue), std::string::npos)
            << box.shown[0].text;
        EXPECT_FALSE(model.session.idle);
        Press();
    }
}

// A run whose owner is alive (here another process holding the owner lock, as a first copy
// with instance slots of its own does) is never offered: this copy says once that it works
// without the store, its own run stays in memory, and the store is left byte for byte. Once
// the owner is gone (killed), the run is offered at the next start.
TEST_F(RunStoreLifeTest, ALiveOwnersRunIsNeverOfferedNorTouched) {
    Start();
    ASSERT_TRUE(model.session.store.runSaved);
    const auto kept = StoreFiles();
    // This process lets go: from here on it is a second copy.
    services.store = nullptr;
    store.reset();
    testing::ChildProcess owner(
        {std::string(TOLMI_TOOLS_DIR) + "/lock_holder", tmp / "c/TOLMI/owner.lock"});
    ASSERT_EQ(owner.ReadLine(), "held");

    Windows("WIN.INI", "[windows]\r\nload=setup.exe\r\n", kNew);
    Restart({mb::kIdYes});
    EXPECT_EQ(Boxes(),
              std::vector<std::string>{T().storeInUseBy + "\n" + text::FromUtf8(StoreDir()) + "\n" +
                                       T().storeNotHere});
    EXPECT_TRUE(model.session.idle);
    EXPECT_TRUE(model.session.store.withheld);
    box.shown.clear();
    Start();
    ASSERT_FALSE(model.session.idle);
    EXPECT_FALSE(model.session.store.holdsRun);
    EXPECT_FALSE(ViewOf(model).mnuSuspend.enabled);
    Windows("NEW.INI", "x\r\n", kNew);
    Press();
    ASSERT_TRUE(model.session.idle);
    EXPECT_EQ(model.session.rows.Texts(),
              std::vector<std::string>{T().kindAdded + "\tnew.ini\t95/07/15 18:30:00"});
    EXPECT_FALSE(ViewOf(model).mnuUndoAll.enabled);
    EXPECT_TRUE(box.shown.empty()) << box.shown[0].text;
    EXPECT_EQ(StoreFiles(), kept);
    // Closing this copy writes nothing of the store either.
    ClosingStep(model, services);
    EXPECT_EQ(StoreFiles(), kept);

    owner.Kill();
    ASSERT_EQ(owner.Wait(), 128 + SIGKILL);
    Restart({mb::kIdYes});
    ASSERT_EQ(box.shown.size(), 1u);
    EXPECT_NE(box.shown[0].text.find(T().resumeContinue), std::string::npos);
    ASSERT_FALSE(model.session.idle);
    Press();
    EXPECT_EQ(model.session.rows.Texts(),
              (std::vector<std::string>{T().kindUpdated + "\twin.ini\t95/07/15 18:30:00",
                                        T().kindAdded + "\tnew.ini\t95/07/15 18:30:00"}));
}

// Two copies in one program directory, each as a store object of its own: the one that
// holds the store writes it; the other cannot remove, replace or stop its run, nor undo.
TEST_F(RunStoreLifeTest, AStoreOwnedByAnotherCopyRefusesEveryWrite) {
    Start();
    const auto kept = StoreFiles();
    RunStore second(files, tmp / "c/TOLMI");
    EXPECT_EQ(second.Claim(), StoreClaim::InUse);
    ASSERT_EQ(second.Load().state, StoreState::Open) << "reading is not writing";
    auto refused = [&](const FileOutcome& out) {
        EXPECT_EQ(out.status, FileStatus::WriteFailed);
        EXPECT_EQ(out.detail, T().storeInUse);
    };
    refused(second.MarkStopped(model.session.start, "03/01(Fri) 15:00"));
    refused(second.Begin(RunManifest{}, model.session.start).failure);
    refused(second.Remove());
    EXPECT_EQ(StoreFiles(), kept);
    EXPECT_EQ(store->Claim(), StoreClaim::Owned);
    // A store given up writes nothing any more, and lets the other copy have it.
    store->Withdraw();
    EXPECT_EQ(second.Claim(), StoreClaim::Owned);
    EXPECT_EQ(store->Claim(), StoreClaim::InUse);
}

}  // namespace
}  // namespace tolmi
