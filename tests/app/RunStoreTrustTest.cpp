#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/Startup.h"
#include "monitor/MainWindowModel.h"
#include "monitor/MonitoringRun.h"
#include "monitor/RunStore.h"
#include "monitor/Texts.h"
#include "platform/HostCompressedFiles.h"
#include "platform/Text.h"
#include "tests/DirectoryReadFault.h"
#include "tests/FileSizeLimit.h"
#include "tests/PermissionsEnforced.h"
#include "tests/TempDir.h"
#include "tests/TestMachine.h"

namespace tolmi {
namespace {

using testing::LocalTime;
using testing::TempDir;
namespace fs = std::filesystem;

struct NoWindow final : WindowHost {
    void ShowWindow() override {}
    void SetListTabStops(int, int) override {}
};

const std::int64_t kOld = LocalTime(1995, 7, 14, 9, 5, 7);
const std::int64_t kNew = LocalTime(1995, 7, 15, 18, 30, 0);

// The first copy of the program in C:\TOLMI with its run store over C:\WINDOWS, started
// again on the same disk as after a kill: a new window model and a store object that knows
// only what is on the disk.
class RunStoreTrustTest : public ::testing::Test, protected testing::TestMachine {
  protected:
    void SetUp() override {
        tmp.Dir("c/TOLMI");
        clock.now = LocalTime(2024, 3, 1, 14, 2, 0);
        for (const char* name : {"WIN.INI", "SYSTEM.INI", "CONTROL.INI"}) Windows(name, kOld);
        Restart();
    }

    std::string Windows(const std::string& name, std::int64_t time, std::string bytes = "x") {
        std::string path = tmp.File("c/WINDOWS/" + name, bytes);
        TempDir::SetTime(path, time);
        return path;
    }
    std::string StoreDir() const { return tmp / "c/TOLMI/run"; }

    void Start() {
        model.cboSchDirText = "c:\\windows\\*.ini";
        ToggleMonitoring(model, services);
    }
    void Press() { ToggleMonitoring(model, services); }

    // The program ends without its closing step and starts again, answering the boxes so.
    void Restart(std::vector<int> answers = {}) {
        model = MainWindowModel{};
        store = std::make_unique<RunStore>(files, tmp / "c/TOLMI");
        services.store = store.get();
        box.shown.clear();
        box.answers.assign(answers.begin(), answers.end());
        LoadStep(model, services, window, {"C:\\TOLMI", ""});
    }

    std::vector<std::string> StoreNames() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(StoreDir()))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    HostCompressedFiles files;
    std::unique_ptr<RunStore> store;
    NoWindow window;
};

// A store that the next start cannot read (its manifest or its directory refused, as a
// changed permission or a failing disk does) is not known to be damaged: the user is told
// once why it cannot be used, and it stays as it is, so that the run can still be resumed
// once the store can be read again. Only a new start replaces it.
TEST_F(RunStoreTrustTest, AStoreThatCannotBeReadIsToldAndKept) {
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
        ASSERT_TRUE(model.runSaved);
        const std::vector<std::string> listing = model.lstStatusRows.Texts();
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
        EXPECT_TRUE(model.idle);
        ASSERT_TRUE(fs::is_directory(StoreDir()));
        EXPECT_EQ(StoreNames(), kept);
        EXPECT_EQ(TempDir::Read(StoreDir() + "/manifest"), manifest);

        // Readable again: the run is offered and comes back as its start left it.
        Restart({mb::kIdYes});
        ASSERT_EQ(box.shown.size(), 1u);
        EXPECT_NE(box.shown[0].text.find(T().resumeAsk), std::string::npos);
        EXPECT_FALSE(model.idle);
        EXPECT_EQ(model.lstStatusRows.Texts(), listing);
    }
}

// A run resumed after a restart reports, like any other, nothing that its start could not
// read: the start's unreadable names and an incomplete read of the directory come back
// from the store with the start snapshot, so that no file that was there all along is
// offered for deletion as an added one.
TEST_F(RunStoreTrustTest, AResumedRunReportsNothingItsStartCouldNotRead) {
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
         [&] { Windows("SETUP.INI", kOld, "there all along"); }, [] {}, 3},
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
        ASSERT_FALSE(model.idle);
        ASSERT_TRUE(model.runSaved);
        ASSERT_FALSE(model.skipped.empty()) << "the start says what it could not read";
        ASSERT_LT(model.lstStatusRows.size(), 4u) << "the start did miss a file";

        Restart({mb::kIdYes});
        ASSERT_FALSE(model.idle);
        Windows("WIN.INI", kNew);
        Press();
        ASSERT_TRUE(model.idle);
        for (std::size_t i = 0; i < model.lstStatusRows.size(); ++i) {
            EXPECT_NE(model.lstStatusRows.Kind(i), RowKind::Added) << model.lstStatusRows.Text(i);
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
TEST_F(RunStoreTrustTest, AStopKilledBeforeItsLogEntryLeavesTheRunToResume) {
    model.mnuBkupWinIni.checked = true;
    model.mnuLog.checked = true;
    Start();
    ASSERT_TRUE(model.runSaved);
    const std::string startTime = model.startTime;
    const std::string log = tmp / "c/TOLMI/TOLMILOG.TXT";

    pid_t pid = ::fork();
    if (pid == 0) {
        ::alarm(20);
        Windows("WIN.INI", kNew, "[windows]\r\nload=setup.exe\r\n");
        KilledAtBox dies(T().openEditor);
        Services dying{fs, profile, dies, clipboard, help, pointer, yield, launcher, clock};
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
    ASSERT_FALSE(model.idle);
    EXPECT_EQ(model.startTime, startTime);
    model.mnuLog.checked = true;
    box.answers = {mb::kIdNo};
    Press();
    ASSERT_TRUE(model.idle);
    EXPECT_EQ(model.lstStatusRows.Texts(),
              std::vector<std::string>{T().kindUpdated + "\twin.ini\t95/07/15 18:30:00"});
    EXPECT_NE(TempDir::Read(log).find("  " + T().kindUpdated + "\twin.ini"), std::string::npos);
}

// A stop on a full disk cannot record itself in the store: the user is told, naming the
// store and the reason, and the run's record stays as its start wrote it, whole, with every
// copy, so that nothing of what the store held is lost.
TEST_F(RunStoreTrustTest, AStopThatCannotBeRecordedKeepsTheRunWhole) {
    Start();
    ASSERT_TRUE(model.runSaved);
    const std::vector<std::string> kept = StoreNames();
    const std::string manifest = TempDir::Read(StoreDir() + "/manifest");
    Windows("WIN.INI", kNew);
    {
        testing::FileSizeLimit full(64);
        Press();
    }
    ASSERT_TRUE(model.idle);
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

}  // namespace
}  // namespace tolmi
