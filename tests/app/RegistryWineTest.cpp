// The registry watched on a real Wine prefix, made by `wineboot -i` in the test: the change
// `wine reg add` makes, its export applied by `wine regedit` to a copy of the prefix as it
// was, and the undo of user.reg refused while the prefix's wineserver runs. Needs Wine;
// skipped where it is not installed (the recorded files of RegistryRunTest cover the rest).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <filesystem>
#include <string>

#include "app/Environment.h"
#include "app/MainWindowModel.h"
#include "app/WindowCommands.h"
#include "store/StoreServices.h"
#include "monitor/Texts.h"
#include "platform/DriveTable.h"
#include "platform/FileSystem.h"
#include "platform/HostCompressedFiles.h"
#include "platform/HostProgramRunner.h"
#include "platform/HostWineServer.h"
#include "platform/Profile.h"
#include "platform/scripted/Scripted.h"
#include "registry/RegistryDiff.h"
#include "registry/WineRegistryFile.h"
#include "store/RegistryRun.h"
#include "store/RunStore.h"
#include "tests/TempDir.h"
#include "tests/TestMachine.h"

namespace tolmi {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

// Holds one newly made prefix for each test. The helpers take the prefix as an argument because
// the test also runs Wine on a copy of it.
class RegistryWineTest : public ::testing::Test {
  protected:
    // A skip or a failed assertion returns from here at once, but gtest still calls TearDown. A
    // skip leaves tmp_ null, and TearDown tests for that.
    void SetUp() override {
        if (std::system("command -v wine >/dev/null 2>&1 && command -v wineserver >/dev/null 2>&1 && "
                        "command -v wineboot >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "Wine is not installed: RegistryRunTest covers the registry on recorded files";
        tmp_ = std::make_unique<TempDir>();
        prefix_ = tmp_->Dir("prefix");
        tmp_->Dir("wine-tmp");
        // Waits for the server to exit, so the registry files are on disk before the test copies
        // or reads them.
        ASSERT_EQ(Wine(prefix_, "wineboot -i"), 0);
    }
    void TearDown() override {
        if (tmp_) Shell(prefix_, "wineserver -k");
    }

    // Gives the assignments that go in front of one shell command; the trailing space separates
    // them from it. They hold for the first simple command only, so a compound command would run
    // its later parts without them. TMPDIR is the same directory that the test hands to
    // HostWineServer through Program.
    std::string Env(const std::string& prefix) const {
        return "WINEPREFIX='" + prefix + "' TMPDIR='" + (*tmp_ / "wine-tmp") +
               "' WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml=;winemenubuilder.exe=d' ";
    }
    int Shell(const std::string& prefix, const std::string& command) const {
        return std::system((Env(prefix) + command + " >/dev/null 2>&1").c_str());
    }
    // One Wine command, then the wait for its wineserver to write the registry back.
    int Wine(const std::string& prefix, const std::string& command) const {
        // The wait runs even when the command failed, and the command's own status is the one
        // reported then. Without the wait, a read of user.reg right after could still find the old
        // content.
        const int status = Shell(prefix, command);
        const int waited = Shell(prefix, "wineserver -w");
        return status != 0 ? status : waited;
    }

    std::unique_ptr<TempDir> tmp_;
    std::string prefix_;
};

// The program under test, working on the drives of a real prefix. The Machine base receives the
// address of wine before wine is constructed, so nothing may be called through it until the
// members exist. The runner is declared before wine because wine is built from it.
struct Program : testing::Machine {
    explicit Program(const std::string& prefix, const std::string& storeDir, const std::string& wineTmp)
        : Machine(*DriveTable::FromWinePrefix(prefix), storeDir, &wine), wine(runner, wineTmp) {
        FormProgramDirectory(model, "C:\\");
        model.paths.winePrefix = prefix;
        model.options.watchRegistry = true;
    }
    // One call starts a run and the next one stops it, so calls come in pairs and the test checks
    // session.idle after each.
    void Press(const std::string& pattern) {
        model.input.patternText = pattern;
        ToggleMonitoring(model, services);
    }
    HostProgramRunner runner;
    HostWineServer wine;
    MainWindowModel model;
};

// Returns the first match across the files, or null. The pointer leads into `changes`, which must
// outlive it.
const registry::RegistryChange* Find(const RegistryRunChange& changes, const std::string& key,
                                     const std::string& value) {
    for (const RegistryFileChange& f : changes.files)
        for (const registry::RegistryChange& c : f.diff.changes)
            if (c.key == key && c.value == value) return &c;
    return nullptr;
}

TEST_F(RegistryWineTest, RegAddIsSeenExportedAndNotUndoneWhileTheServerRuns) {
    Program p(prefix_, tmp_->Dir("store"), *tmp_ / "wine-tmp");
    const std::string before = tmp_->Dir("before");
    // Taken before the run starts and while no server is writing. Links are copied as links:
    // dosdevices holds z:, which leads to the root of the file system and would otherwise be
    // copied too, and the relative c: then leads to the copy's own drive_c.
    fs::copy(prefix_, before, fs::copy_options::recursive | fs::copy_options::copy_symlinks);

    // The default pattern: no row of the registry, and its change all the same.
    p.Press("c:\\windows\\*.ini");
    ASSERT_FALSE(p.model.session.idle);
    ASSERT_EQ(Wine(prefix_, "wine reg add 'HKCU\\Software\\Tolmi Real' /v Greeting /d hello /f"), 0);
    p.Press("c:\\windows\\*.ini");
    ASSERT_TRUE(p.model.session.idle);
    EXPECT_TRUE(p.model.session.registry.compared);
    // A lower bound only, since Wine may change keys of its own during the run.
    EXPECT_GE(p.model.session.registry.changedKeys, 1u);
    const RegistryRunChange changes = RegistryChangesOf(p.model.session, p.model.paths, p.services);
    const registry::RegistryChange* greeting = Find(changes, "Software\\Tolmi Real", "Greeting");
    ASSERT_NE(greeting, nullptr);
    EXPECT_EQ(greeting->kind, registry::RegistryChange::Kind::ValueAdded);
    EXPECT_EQ(greeting->after, "\"hello\"");

    // The export, applied to the prefix as it was, gives it the value.
    ASSERT_TRUE(ExportRegistryChanges(changes, p.files, before + "/drive_c/changes.reg").ok());
    ASSERT_EQ(Wine(before, "wine regedit /S 'C:\\changes.reg'"), 0);
    const registry::WineRegistryFile applied =
        registry::WineRegistryFile::Parse(TempDir::Read(before + "/user.reg"));
    const registry::WineRegistryFile changed =
        registry::WineRegistryFile::Parse(TempDir::Read(prefix_ + "/user.reg"));
    ASSERT_TRUE(applied.ok() && changed.ok());
    // The two prefixes may differ in other keys after separate Wine sessions, so only the test's
    // own key must have no difference left.
    for (const registry::RegistryChange& c : registry::DiffRegistries(applied, changed).changes)
        EXPECT_NE(c.key, "Software\\Tolmi Real") << "left after the export: " << c.value;

    // A run whose rows are the registry files, then a wineserver that stays.
    const std::string regPattern = p.fs.Drives().ToDosPath(prefix_) + "\\*.reg";
    // Read after the first run, so it already contains Greeting; the undo at the end must take
    // back Second alone.
    const std::string userBefore = TempDir::Read(prefix_ + "/user.reg");
    p.Press(regPattern);
    ASSERT_FALSE(p.model.session.idle);
    ASSERT_EQ(Wine(prefix_, "wine reg add 'HKCU\\Software\\Tolmi Real' /v Second /d two /f"), 0);
    p.Press(regPattern);
    ASSERT_TRUE(p.model.session.idle);
    // The row count stands for "not found", and the ASSERT_LT below catches it.
    std::size_t userRow = p.model.session.rows.size();
    for (std::size_t r = 0; r < p.model.session.rows.size(); ++r)
        if (p.model.session.rows.Name(r) == "user.reg") userRow = r;
    ASSERT_LT(userRow, p.model.session.rows.size());
    const std::string userAfter = TempDir::Read(prefix_ + "/user.reg");

    // Goes through Shell and not Wine: -p keeps the server running with no clients, so the wait in
    // Wine would not end.
    ASSERT_EQ(Shell(prefix_, "wineserver -p"), 0);
    const WinePrefix winePrefix(prefix_);
    // Polls for at most 200 times 50 ms, about 10 seconds, as the server may not be up when the
    // command returns.
    for (int i = 0; i < 200 && !p.wine.IsRunning(winePrefix); ++i) ::usleep(50'000);
    ASSERT_TRUE(p.wine.IsRunning(winePrefix));
    EXPECT_TRUE(CheckRegistryRestore(p.model.session, p.wine, {userRow}).Refused());
    EXPECT_FALSE(UndoRow(p.model, p.services, userRow));
    EXPECT_EQ(TempDir::Read(prefix_ + "/user.reg"), userAfter);
    ASSERT_FALSE(p.box.shown.empty());
    EXPECT_EQ(p.box.shown.back().text.find(T().registryServerStill), 0u) << "refused for the server";

    // The same undo is tried again once the server is gone, which shows that the running server
    // was what stood in its way.
    ASSERT_EQ(Shell(prefix_, "wineserver -k"), 0);
    Shell(prefix_, "wineserver -w");
    for (int i = 0; i < 200 && p.wine.IsRunning(winePrefix); ++i) ::usleep(50'000);
    ASSERT_FALSE(p.wine.IsRunning(winePrefix));
    EXPECT_TRUE(UndoRow(p.model, p.services, userRow));
    EXPECT_EQ(TempDir::Read(prefix_ + "/user.reg"), userBefore);
}

}  // namespace
}  // namespace tolmi
