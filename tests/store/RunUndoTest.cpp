#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/MainWindowModel.h"
#include "app/MonitoringRun.h"
#include "app/WindowCommands.h"
#include "app/WindowView.h"
#include "monitor/Texts.h"
#include "platform/HostCompressedFiles.h"
#include "platform/Text.h"
#include "store/RunStore.h"
#include "store/RunUndo.h"
#include "tests/Japanese.h"
#include "tests/TempDir.h"
#include "tests/TestMachine.h"

namespace tolmi {
namespace {

using testing::LocalTime;
using testing::TempDir;
namespace fs = std::filesystem;

using testing::J;

const std::int64_t kOld = LocalTime(1995, 7, 14, 9, 5, 7);
const std::int64_t kNew = LocalTime(1995, 7, 15, 18, 30, 0);
const std::int64_t kLater = LocalTime(1995, 7, 16, 8, 0, 0);
constexpr int kConfirmStyle = mb::kOkCancel | mb::kIconExclamation | mb::kDefaultButton2;

// The first question of すべて元に戻す, with its counts.
std::string UndoRunQuestion(int added, int restored, int withoutCopy) {
    return J("監視の開始時の状態に戻します。\n追加されたファイルの削除: ") + std::to_string(added) +
           J(" 件\n開始時の内容に戻すファイル: ") + std::to_string(restored) +
           J(" 件\n開始時の内容がないため戻せないファイル: ") + std::to_string(withoutCopy) +
           J(" 件\nよろしいですか ?");
}

// A run over C:\WINDOWS\*.INI in the first copy of the program, with its store in C:\TOLMI.
class RunUndoTest : public ::testing::Test, protected testing::TestMachine {
  protected:
    void SetUp() override {
        services.store = &store;
        model.input.patternText = "C:\\WINDOWS\\*.INI";
        clock.now = LocalTime(2024, 3, 1, 14, 2, 0);
    }

    std::string Win(const std::string& name, const std::string& bytes, std::int64_t time) {
        std::string path = tmp.File("c/WINDOWS/" + name, bytes);
        TempDir::SetTime(path, time);
        return path;
    }
    std::string Host(const std::string& name) const { return tmp / ("c/WINDOWS/" + name); }
    void Press() { ToggleMonitoring(model, services); }

    // The row of `name`; fails the test when there is none.
    std::size_t RowOf(const std::string& name) const {
        const StatusRows& rows = model.session.rows;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (rows.Name(i) == name) return i;
        }
        ADD_FAILURE() << "no row " << name;
        return 0;
    }
    std::string Text(const std::string& name) const { return model.session.rows.Text(RowOf(name)); }

    HostCompressedFiles files;
    RunStore store{files, tmp.Dir("c/TOLMI")};
};

// 元に戻す on an updated row: asked once, naming the file, in the style of the deletion of
// an added file; the start content comes back with its time and the row is marked and
// offers nothing more. Cancel changes nothing.
TEST_F(RunUndoTest, AnUpdatedRowIsPutBackAfterItsConfirmation) {
    Win("WIN.INI", "[windows]\r\nload=\r\n", kOld);
    Win("SYSTEM.INI", "[boot]\r\n", kOld);
    Press();
    Win("WIN.INI", "[windows]\r\nload=setup.exe\r\n", kNew);
    Press();
    ASSERT_EQ(model.session.rows.size(), 1u);
    const std::size_t row = RowOf("win.ini");
    RowActions can = ActionsOf(model.session, model.paths, services, row);
    EXPECT_TRUE(can.showChange && can.undo && !can.remove);
    ContentChange change = ChangeOf(model.session, model.paths, services, row);
    ASSERT_TRUE(change.HasLines());
    EXPECT_EQ(change.diff.firstChangeLine, 2u);

    box.answers = {mb::kIdCancel};
    EXPECT_FALSE(UndoRow(model, services, row));
    ASSERT_EQ(box.shown.size(), 1u);
    EXPECT_EQ(box.shown[0].text, J("元に戻すファイル:\nc:\\windows\\win.ini"));
    EXPECT_EQ(box.shown[0].style, kConfirmStyle);
    EXPECT_EQ(box.shown[0].title, J("ファイルを元に戻す確認"));
    EXPECT_EQ(TempDir::Read(Host("WIN.INI")), "[windows]\r\nload=setup.exe\r\n");
    EXPECT_FALSE(model.session.rows.Marked(row));

    box.shown.clear();
    EXPECT_TRUE(UndoRow(model, services, row));
    EXPECT_EQ(box.shown.size(), 1u);
    EXPECT_EQ(TempDir::Read(Host("WIN.INI")), "[windows]\r\nload=\r\n");
    EXPECT_EQ(FileSystem::HostFileTime(Host("WIN.INI")), kOld);
    EXPECT_EQ(Text("win.ini"), "*** \twin.ini\t95/07/15 18:30:00");
    can = ActionsOf(model.session, model.paths, services, row);
    EXPECT_FALSE(can.showChange || can.undo || can.remove);
    EXPECT_FALSE(ViewOf(model).mnuUndoAll.enabled) << "nothing is left to undo";
    box.shown.clear();
    EXPECT_FALSE(UndoRow(model, services, row));
    EXPECT_TRUE(box.shown.empty());
}

// A file that changed again after the stop (or that came back after it was reported
// deleted) is only overwritten after a second confirmation that says so.
TEST_F(RunUndoTest, AFileChangedSinceTheStopNeedsASecondYes) {
    Win("WIN.INI", "old\r\n", kOld);
    Win("SYSTEM.INI", "[boot]\r\n", kOld);
    Press();
    Win("WIN.INI", "new\r\n", kNew);
    fs::remove(Host("SYSTEM.INI"));
    Press();
    ASSERT_EQ(model.session.rows.size(), 2u);
    Win("WIN.INI", "newer\r\n", kLater);
    Win("SYSTEM.INI", "mine\r\n", kLater);

    // The question says what stands under the name now.
    for (auto [name, size] : {std::pair{"win.ini", "7"}, std::pair{"system.ini", "6"}}) {
        box.shown.clear();
        box.answers = {mb::kIdOk, mb::kIdCancel};
        EXPECT_FALSE(UndoRow(model, services, RowOf(name)));
        ASSERT_EQ(box.shown.size(), 2u) << name;
        EXPECT_EQ(box.shown[1].text,
                  J("このファイルは監視の中止後にも変更されています。元に戻すと、中止後の変更は"
                    "失われます:\nc:\\windows\\") +
                      name + J("\n現在のファイル: 95/07/16 08:00:00 ") + size +
                      J(" バイト\nそれでも元に戻しますか ?"));
        EXPECT_EQ(box.shown[1].style, kConfirmStyle);
    }
    EXPECT_EQ(TempDir::Read(Host("WIN.INI")), "newer\r\n");
    EXPECT_EQ(TempDir::Read(Host("SYSTEM.INI")), "mine\r\n");

    box.answers = {mb::kIdOk, mb::kIdOk};
    EXPECT_TRUE(UndoRow(model, services, RowOf("system.ini")));
    EXPECT_EQ(TempDir::Read(Host("SYSTEM.INI")), "[boot]\r\n");
    EXPECT_EQ(FileSystem::HostFileTime(Host("SYSTEM.INI")), kOld);
    EXPECT_EQ(Text("system.ini"), "*** \tsystem.ini\t95/07/14 09:05:07");
}

// A restore replaces the row's own name and never writes through it: a name that is now a
// link (to a private file outside the directory, to nowhere), a directory or a FIFO is not
// restored, by 元に戻す or by すべて元に戻す, and the box says why; the link and what it
// names stay as they are.
TEST_F(RunUndoTest, ANameThatIsNoLongerAFileIsNeverRestored) {
    const std::string secret = tmp.File("home/.bashrc", "private\n");
    ASSERT_EQ(::chmod(secret.c_str(), 0600), 0);
    struct Case {
        const char* what;
        std::function<void(const std::string&)> make;
        const char* why;
    } cases[] = {
        {"a link to a private file", [&](const std::string& p) { fs::create_symlink(secret, p); },
         "シンボリックリンクに置き換えられているため、元に戻しません"},
        {"a dangling link",
         [&](const std::string& p) { fs::create_symlink(tmp / "home/nothing", p); },
         "シンボリックリンクに置き換えられているため、元に戻しません"},
        {"a directory", [](const std::string& p) { fs::create_directory(p); },
         "ディレクトリに置き換えられているため、元に戻しません"},
        {"a FIFO", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); },
         "通常のファイルではないものに置き換えられているため、元に戻しません"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(tmp / "c/WINDOWS");
        Win("WIN.INI", "[windows]\r\n", kOld);
        Win("SYSTEM.INI", "[boot]\r\n", kOld);
        Press();
        Win("WIN.INI", "[windows]\r\nload=x\r\n", kNew);
        fs::remove(Host("SYSTEM.INI"));
        Press();
        ASSERT_EQ(model.session.rows.size(), 2u);
        // After the stop both names are taken by something that is no file of their own.
        fs::remove(Host("WIN.INI"));
        c.make(Host("WIN.INI"));
        c.make(Host("SYSTEM.INI"));
        const auto type = fs::symlink_status(Host("WIN.INI")).type();

        for (const char* name : {"win.ini", "system.ini"}) {
            box.shown.clear();
            box.answers = {mb::kIdOk, mb::kIdOk};
            EXPECT_FALSE(UndoRow(model, services, RowOf(name))) << name;
            ASSERT_EQ(box.shown.size(), 1u) << name;
            EXPECT_EQ(box.shown[0].text,
                      J("ファイルを元に戻せませんでした:\nc:\\windows\\") + name + "\n" + J(c.why));
            EXPECT_EQ(box.shown[0].style, mb::kOk + mb::kIconExclamation);
            EXPECT_FALSE(model.session.rows.Marked(RowOf(name)));
        }
        box.shown.clear();
        box.answers = {mb::kIdOk, mb::kIdYes};
        UndoRun(model, services);
        ASSERT_FALSE(box.shown.empty());
        EXPECT_EQ(box.shown.back().text,
                  J("元に戻したファイル: 0 件\n次のファイルは元に戻せませんでした:\nwin.ini: ") +
                      J(c.why) + "\nsystem.ini: " + J(c.why));

        for (const char* name : {"WIN.INI", "SYSTEM.INI"})
            EXPECT_EQ(fs::symlink_status(Host(name)).type(), type) << name;
        EXPECT_EQ(TempDir::Read(secret), "private\n");
        EXPECT_EQ(fs::status(secret).permissions() & fs::perms::all, fs::perms(0600));
        for (const auto& e : fs::directory_iterator(tmp / "c/WINDOWS"))
            EXPECT_NE(e.path().filename().string().front(), '.') << e.path();
        fs::remove_all(Host("WIN.INI"));
        fs::remove_all(Host("SYSTEM.INI"));
    }
}

// Another file under the row's name than the one the stop found (another inode, the same
// time) is only overwritten after the second confirmation, which says what stands there.
TEST_F(RunUndoTest, AnotherFileUnderTheNameNeedsTheSecondYes) {
    Win("WIN.INI", "old\r\n", kOld);
    Press();
    Win("WIN.INI", "new\r\n", kNew);
    Press();
    ASSERT_EQ(model.session.rows.size(), 1u);
    // Replaced by a file of its own with the time the stop saw, as a copy keeping times does.
    const std::string other = tmp.File("c/other.ini", "not the stop's\r\n");
    TempDir::SetTime(other, kNew);
    fs::rename(other, Host("WIN.INI"));

    box.answers = {mb::kIdOk, mb::kIdCancel};
    EXPECT_FALSE(UndoRow(model, services, 0));
    ASSERT_EQ(box.shown.size(), 2u);
    EXPECT_EQ(box.shown[1].text,
              J("このファイルは監視の中止後にも変更されています。元に戻すと、中止後の変更は"
                "失われます:\nc:\\windows\\win.ini\n現在のファイル: 95/07/15 18:30:00 16 バイト"
                " (中止時とは別のファイルです)\nそれでも元に戻しますか ?"));
    EXPECT_EQ(TempDir::Read(Host("WIN.INI")), "not the stop's\r\n");

    box.shown.clear();
    box.answers = {mb::kIdOk, mb::kIdNo};
    UndoRun(model, services);
    ASSERT_EQ(box.shown.size(), 3u);
    EXPECT_NE(box.shown[1].text.find(J("\nwin.ini: 現在のファイル: 95/07/15 18:30:00 16 バイト"
                                       " (中止時とは別のファイルです)\n")),
              std::string::npos)
        << box.shown[1].text;
    EXPECT_EQ(TempDir::Read(Host("WIN.INI")), "not the stop's\r\n");

    box.shown.clear();
    box.answers = {mb::kIdOk, mb::kIdOk};
    EXPECT_TRUE(UndoRow(model, services, 0));
    EXPECT_EQ(TempDir::Read(Host("WIN.INI")), "old\r\n");
}

// A deleted private file comes back with the mode it had (0600, whatever the umask) and,
// when the program runs as root, its owner; a file whose mode an installer changed gets
// its own back too.
TEST_F(RunUndoTest, ARestoredFileGetsBackItsModeAndOwner) {
    const bool root = ::geteuid() == 0;
    const std::string priv = Win("PRIVATE.INI", "secret\r\n", kOld);
    const std::string shared = Win("SHARED.INI", "shared\r\n", kOld);
    ASSERT_EQ(::chmod(priv.c_str(), 0600), 0);
    ASSERT_EQ(::chmod(shared.c_str(), 0640), 0);
    if (root) {
        ASSERT_EQ(::chown(priv.c_str(), 4321, 8765), 0);
    }
    Press();
    fs::remove(priv);
    Win("SHARED.INI", "rewritten\r\n", kNew);
    ASSERT_EQ(::chmod(shared.c_str(), 0666), 0);
    Press();
    ASSERT_EQ(model.session.rows.size(), 2u);

    box.answers = {mb::kIdOk, mb::kIdOk};
    UndoRun(model, services);
    for (auto [path, mode] : {std::pair{priv, 0600u}, std::pair{shared, 0640u}}) {
        SCOPED_TRACE(path);
        struct stat st;
        ASSERT_EQ(::lstat(path.c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_mode & 07777, mode);
    }
    EXPECT_EQ(TempDir::Read(priv), "secret\r\n");
    struct stat st;
    ASSERT_EQ(::lstat(priv.c_str(), &st), 0);
    if (root) {
        EXPECT_EQ(st.st_uid, 4321u);
        EXPECT_EQ(st.st_gid, 8765u);
    } else {
        EXPECT_EQ(st.st_uid, ::geteuid());
    }
}

// A deleted file comes back whole with its time; one gone with no copy cannot be undone,
// and its diff window says why.
TEST_F(RunUndoTest, ADeletedFileComesBackAndOneWithoutACopySaysWhy) {
    model.paths.storeLimits.perFile = 10;
    Win("WIN.INI", "0123456789", kOld);
    Win("SYSTEM.INI", "more than ten bytes", kOld);
    Win("CONTROL.INI", "x", kOld);
    Press();
    fs::remove(Host("WIN.INI"));
    fs::remove(Host("SYSTEM.INI"));
    Press();
    ASSERT_EQ(model.session.rows.size(), 2u);

    const std::size_t kept = RowOf("win.ini");
    ContentChange gone = ChangeOf(model.session, model.paths, services, kept);
    EXPECT_EQ(gone.status, ContentChange::Status::FileMissing);
    EXPECT_TRUE(gone.HasLines());
    EXPECT_TRUE(UndoRow(model, services, kept));
    EXPECT_EQ(TempDir::Read(Host("WIN.INI")), "0123456789");
    EXPECT_EQ(FileSystem::HostFileTime(Host("WIN.INI")), kOld);

    const std::size_t big = RowOf("system.ini");
    RowActions can = ActionsOf(model.session, model.paths, services, big);
    EXPECT_TRUE(can.showChange);
    EXPECT_FALSE(can.undo);
    ContentChange none = ChangeOf(model.session, model.paths, services, big);
    EXPECT_EQ(none.status, ContentChange::Status::NoCopy);
    const std::vector<std::string> notes = none.Notes();
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[1], J("ファイルが 1 つあたりの上限 (10 バイト) より大きかったためです。"));
    box.shown.clear();
    EXPECT_FALSE(UndoRow(model, services, big));
    EXPECT_TRUE(box.shown.empty());
    EXPECT_FALSE(fs::exists(Host("SYSTEM.INI")));
}

// Case twins on a case-sensitive disk: only the exact host file of the row is restored.
TEST_F(RunUndoTest, OnlyTheRowsOwnHostFileIsRestored) {
    Win("Setup.ini", "upper\r\n", kOld);
    Win("setup.ini", "lower\r\n", kOld);
    Press();
    Win("setup.ini", "lower changed\r\n", kNew);
    Press();
    ASSERT_EQ(model.session.rows.size(), 1u);
    EXPECT_EQ(model.session.rows.HostPath(0), Host("setup.ini"));
    EXPECT_TRUE(UndoRow(model, services, 0));
    EXPECT_EQ(TempDir::Read(Host("setup.ini")), "lower\r\n");
    EXPECT_EQ(TempDir::Read(Host("Setup.ini")), "upper\r\n");
}

// すべて元に戻す: one confirmation with the counts, one more for the files changed since the
// stop (No leaves them), then one box with what could not be undone and why. A second run
// of it takes what is left.
TEST_F(RunUndoTest, TheWholeRunIsUndoneInOneStep) {
    model.paths.storeLimits.perFile = 100;
    Win("WIN.INI", "win\r\n", kOld);
    Win("SYSTEM.INI", "system\r\n", kOld);
    Win("CONTROL.INI", "control\r\n", kOld);
    Win("BIG.INI", std::string(200, 'b'), kOld);
    Win("KEEP.INI", "keep\r\n", kOld);
    Press();
    Win("WIN.INI", "win changed\r\n", kNew);
    fs::remove(Host("SYSTEM.INI"));
    Win("CONTROL.INI", "control changed\r\n", kNew);
    Win("BIG.INI", std::string(300, 'B'), kNew);
    Win("SETUP.INI", "setup\r\n", kNew);
    Press();
    ASSERT_EQ(model.session.rows.size(), 5u);
    EXPECT_TRUE(ViewOf(model).mnuUndoAll.enabled);
    Win("CONTROL.INI", "mine\r\n", kLater);  // changed again after the stop

    box.answers = {mb::kIdOk, mb::kIdNo};
    UndoRun(model, services);
    ASSERT_EQ(box.shown.size(), 3u);
    EXPECT_EQ(box.shown[0].text, UndoRunQuestion(1, 3, 1));
    EXPECT_EQ(box.shown[0].style, kConfirmStyle);
    EXPECT_EQ(box.shown[0].title, J("すべて元に戻す"));
    EXPECT_EQ(box.shown[1].text.rfind(J("次のファイルは監視の中止後にも変更されています。"), 0),
              0u);
    EXPECT_NE(
        box.shown[1].text.find(J("\ncontrol.ini: 現在のファイル: 95/07/16 08:00:00 6 バイト\n")),
        std::string::npos)
        << box.shown[1].text;
    EXPECT_EQ(box.shown[1].style, mb::kYesNo | mb::kIconExclamation | mb::kDefaultButton2);
    EXPECT_EQ(box.shown[2].text,
              J("元に戻したファイル: 3 件\n次のファイルは元に戻せませんでした:\n"
                "big.ini: 開始時の内容は保存されていません。ファイルが 1 つあたりの上限 (100 "
                "バイト) より大きかったためです。\n"
                "control.ini: 監視の中止後に変更されたため、そのままにしました"));
    EXPECT_EQ(box.shown[2].style, mb::kOk + mb::kIconExclamation);

    EXPECT_EQ(TempDir::Read(Host("WIN.INI")), "win\r\n");
    EXPECT_EQ(FileSystem::HostFileTime(Host("WIN.INI")), kOld);
    EXPECT_EQ(TempDir::Read(Host("SYSTEM.INI")), "system\r\n");
    EXPECT_FALSE(fs::exists(Host("SETUP.INI")));
    EXPECT_EQ(TempDir::Read(Host("CONTROL.INI")), "mine\r\n");
    EXPECT_EQ(TempDir::Read(Host("BIG.INI")), std::string(300, 'B'));
    EXPECT_EQ(TempDir::Read(Host("KEEP.INI")), "keep\r\n");
    for (const char* name : {"win.ini", "system.ini", "setup.ini"})
        EXPECT_TRUE(model.session.rows.Marked(RowOf(name))) << name;
    EXPECT_FALSE(model.session.rows.Marked(RowOf("control.ini")));
    EXPECT_TRUE(ViewOf(model).mnuUndoAll.enabled);

    // What is left: the file changed since the stop, taken this time, and the one without
    // a copy, still said.
    box.shown.clear();
    box.answers = {mb::kIdOk, mb::kIdYes};
    UndoRun(model, services);
    ASSERT_EQ(box.shown.size(), 3u);
    EXPECT_EQ(box.shown[0].text, UndoRunQuestion(0, 1, 1));
    EXPECT_EQ(TempDir::Read(Host("CONTROL.INI")), "control\r\n");
    EXPECT_NE(box.shown[2].text.find("big.ini"), std::string::npos);

    // Cancel at the first question touches nothing.
    box.shown.clear();
    box.answers = {mb::kIdCancel};
    UndoRun(model, services);
    EXPECT_EQ(box.shown.size(), 1u);
    EXPECT_EQ(TempDir::Read(Host("BIG.INI")), std::string(300, 'B'));
}

TEST_F(RunUndoTest, EverythingUndoneIsSaidInOneBox) {
    Win("WIN.INI", "win\r\n", kOld);
    Press();
    Win("WIN.INI", "win changed\r\n", kNew);
    Win("NEW.INI", "new\r\n", kNew);
    Press();
    UndoRun(model, services);
    ASSERT_EQ(box.shown.size(), 2u);
    EXPECT_EQ(box.shown[1].text, J("すべて元に戻しました。"));
    EXPECT_EQ(box.shown[1].style, mb::kOk);
    EXPECT_FALSE(fs::exists(Host("NEW.INI")));
    EXPECT_EQ(TempDir::Read(Host("WIN.INI")), "win\r\n");
    EXPECT_FALSE(ViewOf(model).mnuUndoAll.enabled);
}

// 内容も比較: a file rewritten with its old time is reported updated with that time; one
// whose time alone changed is still reported, its diff saying so. Off, time alone decides.
TEST_F(RunUndoTest, ContentComparedAsWellAsTime) {
    for (bool compare : {false, true}) {
        model.options.compareContent = compare;
        Win("WIN.INI", "win\r\n", kOld);
        Win("SYSTEM.INI", "system\r\n", kOld);
        Win("CONTROL.INI", "control\r\n", kOld);
        Press();
        Win("WIN.INI", "WIN\r\n", kOld);
        Win("SYSTEM.INI", "system\r\n", kNew);
        Press();
        std::vector<std::string> expected{T().kindUpdated + "\tsystem.ini\t95/07/15 18:30:00"};
        if (compare)
            expected.insert(expected.begin(), T().kindUpdated + "\twin.ini\t95/07/14 09:05:07");
        EXPECT_EQ(model.session.rows.Texts(), expected) << compare;
        ContentChange same = ChangeOf(model.session, model.paths, services, RowOf("system.ini"));
        EXPECT_EQ(same.diff.kind, ContentDiff::Kind::Identical);
        EXPECT_EQ(
            same.Notes(),
            (std::vector<std::string>{J("内容は開始時と同じです。変わったのは日時だけです。")}));
        if (compare) {
            EXPECT_TRUE(UndoRow(model, services, RowOf("win.ini")));
            EXPECT_EQ(TempDir::Read(Host("WIN.INI")), "win\r\n");
        }
    }
}

// The editor opens the row's own host file at the line asked for, with the command as the
// system-file comparison uses it.
TEST_F(RunUndoTest, TheEditorOpensTheRowsFileAtTheLine) {
    Win("WIN.INI", "a\r\nb\r\n", kOld);
    Press();
    Win("WIN.INI", "a\r\nB\r\n", kNew);
    Press();
    model.paths.editorCommand = "hidemaru.exe /j#line,1 #line";
    OpenRowInEditor(model, services, 0,
                    ChangeOf(model.session, model.paths, services, 0).diff.firstChangeLine);
    ASSERT_EQ(launcher.launches.size(), 1u);
    EXPECT_EQ(launcher.launches[0].commandLine, "hidemaru.exe /j2,1 #line");
    EXPECT_EQ(launcher.launches[0].lastArgument, Host("WIN.INI"));
}

// A later copy has no store: its report offers the deletion of added files alone.
TEST_F(RunUndoTest, ALaterCopyOffersNoDiffAndNoUndo) {
    model.paths.instanceCount = 2;
    Win("WIN.INI", "a\r\n", kOld);
    Press();
    Win("WIN.INI", "b\r\n", kNew);
    Win("NEW.INI", "n\r\n", kNew);
    Press();
    RowActions updated = ActionsOf(model.session, model.paths, services, RowOf("win.ini"));
    EXPECT_FALSE(updated.showChange || updated.undo || updated.remove);
    EXPECT_TRUE(ActionsOf(model.session, model.paths, services, RowOf("new.ini")).remove);
    EXPECT_FALSE(ViewOf(model).mnuUndoAll.enabled);
    EXPECT_FALSE(fs::exists(tmp / "c/TOLMI/run"));
}

// A later copy keeps no copies, so 内容も比較 has nothing to compare with there: a file
// rewritten with its old time is not reported, and the stop leaves the store alone.
TEST_F(RunUndoTest, ALaterCopyJudgesByTimeAlone) {
    model.paths.instanceCount = 2;
    model.options.compareContent = true;
    Win("WIN.INI", "a\r\n", kOld);
    Press();
    Win("WIN.INI", "b\r\n", kOld);
    Press();
    ASSERT_TRUE(model.session.idle);
    EXPECT_TRUE(model.session.rows.Texts().empty());
    EXPECT_FALSE(fs::exists(tmp / "c/TOLMI/run"));
}

}  // namespace
}  // namespace tolmi
