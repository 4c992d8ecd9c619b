#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/MainWindowModel.h"
#include "app/MonitoringRun.h"
#include "app/WindowCommands.h"
#include "platform/HostCompressedFiles.h"
#include "store/RunStore.h"
#include "store/RunUndo.h"
#include "monitor/Texts.h"
#include "tests/TempDir.h"
#include "tests/TestMachine.h"

namespace tolmi {
namespace {

using testing::LocalTime;
using testing::TempDir;
namespace fs = std::filesystem;

const std::int64_t kOld = LocalTime(1995, 7, 14, 9, 5, 7);
const std::int64_t kNew = LocalTime(1995, 7, 15, 18, 30, 0);
const std::string kStartContent = "[windows]\r\nload=\r\n";

// Every entry below `root` as what it is: a file with its bytes, a link with what it
// names (never followed), a directory.
std::map<std::string, std::string> Tree(const std::string& root) {
    std::map<std::string, std::string> tree;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
         ++it) {
        const std::string path = it->path().string();
        const fs::file_status st = it->symlink_status();
        if (fs::is_symlink(st)) {
            tree[path] = "link " + fs::read_symlink(it->path()).string();
        } else if (fs::is_directory(st)) {
            tree[path] = "directory";
        } else {
            tree[path] = "file " + TempDir::Read(path);
        }
    }
    return tree;
}

std::string FlipCase(std::string name) {
    for (char& c : name) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        } else if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return name;
}

std::string Parent(const std::string& path) {
    return path.substr(0, path.rfind('/'));
}
std::string Base(const std::string& path) {
    return path.substr(path.rfind('/') + 1);
}

// A stopped run over C:\WINDOWS\*.INI in the first copy of the program, its store outside
// the drive: WIN.INI was updated and Setup.ini added.
struct StoppedRun : testing::TestMachine {
    HostCompressedFiles files;
    RunStore store{files, tmp.Dir("program")};
    std::size_t updated = 0, added = 0;

    StoppedRun() {
        services.store = &store;
        TempDir::SetTime(tmp.File("c/WINDOWS/WIN.INI", kStartContent), kOld);
        TempDir::SetTime(tmp.File("c/WINDOWS/KEEP.INI", "keep"), kOld);
        tmp.File("elsewhere/mine.txt", "the user's own file");
        model.input.patternText = "C:\\WINDOWS\\*.INI";
        ToggleMonitoring(model, services);
        TempDir::SetTime(tmp.File("c/WINDOWS/WIN.INI", "[windows]\r\nload=setup.exe\r\n"), kNew);
        TempDir::SetTime(tmp.File("c/WINDOWS/Setup.ini", "[setup]\r\n"), kNew);
        ToggleMonitoring(model, services);
        for (std::size_t i = 0; i < model.session.rows.size(); ++i) {
            if (model.session.rows.Kind(i) == RowKind::Updated) updated = i;
            if (model.session.rows.Kind(i) == RowKind::Added) added = i;
        }
    }
};

// Whatever took the place of a row's file after the stop, 削除, 元に戻す and すべて元に戻す
// act on exactly the row's own host file and nothing else, even with every question
// answered Yes: a file renamed only in case, a case twin put beside it, a directory or a
// link in its place are never deleted, followed or written over. Only at the row's own
// path may a file go (an added row) or get its start content back (an updated row); a row
// is marked exactly when that happened, and otherwise a box says why.
TEST(RowFileActions, TouchOnlyTheRowsOwnFileWhateverTookItsPlaceSinceTheStop) {
    enum class Op { Delete, Undo, UndoAll };
    struct Case {
        const char* what;
        std::function<void(StoppedRun&, const std::string& host)> change;
        bool onUpdatedToo;  // false: a restore writes through a link, as a copy would
    } cases[] = {
        {"nothing", [](StoppedRun&, const std::string&) {}, true},
        {"renamed only in case",
         [](StoppedRun&, const std::string& host) {
             fs::rename(host, Parent(host) + "/" + FlipCase(Base(host)));
         },
         true},
        {"a case twin put beside it",
         [](StoppedRun&, const std::string& host) {
             TempDir::Write(Parent(host) + "/" + FlipCase(Base(host)), "twin");
         },
         true},
        {"a directory in its place",
         [](StoppedRun&, const std::string& host) {
             fs::remove(host);
             fs::create_directory(host);
             TempDir::Write(host + "/inside.txt", "inside");
         },
         true},
        {"a link in its place",
         [](StoppedRun& run, const std::string& host) {
             fs::remove(host);
             fs::create_symlink(run.tmp / "elsewhere/mine.txt", host);
         },
         false},
    };
    for (const Case& c : cases) {
        for (Op op : {Op::Delete, Op::Undo, Op::UndoAll}) {
            const char* opName = op == Op::Delete ? "delete" : op == Op::Undo ? "undo" : "undo all";
            SCOPED_TRACE(std::string(c.what) + ", " + opName);
            StoppedRun run;
            StatusRows& rows = run.model.session.rows;
            ASSERT_EQ(rows.size(), 2u);
            const std::string addedFile = rows.HostPath(run.added);
            const std::string updatedFile = rows.HostPath(run.updated);
            c.change(run, addedFile);
            if (c.onUpdatedToo) c.change(run, updatedFile);
            const auto before = Tree(run.tmp.path() + "/c");
            const auto elsewhere = Tree(run.tmp.path() + "/elsewhere");

            switch (op) {
                case Op::Delete:
                    SelectRow(run.model, static_cast<int>(run.added));
                    DeleteAddedFile(run.model, run.services);
                    break;
                case Op::Undo:
                    UndoRow(run.model, run.services, run.updated);
                    break;
                case Op::UndoAll:
                    UndoRun(run.model, run.services);
                    break;
            }

            const auto after = Tree(run.tmp.path() + "/c");
            EXPECT_EQ(Tree(run.tmp.path() + "/elsewhere"), elsewhere);
            auto state = [](const std::map<std::string, std::string>& tree, const std::string& p) {
                auto it = tree.find(p);
                return it == tree.end() ? std::string("none") : it->second;
            };
            std::map<std::string, std::string> others = before, othersAfter = after;
            for (const std::string* p : {&addedFile, &updatedFile}) {
                others.erase(*p);
                othersAfter.erase(*p);
            }
            EXPECT_EQ(othersAfter, others) << "only the rows' own files may change";

            const bool deletes = op != Op::Undo;
            const bool restores = op != Op::Delete;
            const std::string addedNow = state(after, addedFile);
            const std::string updatedNow = state(after, updatedFile);
            if (deletes) {
                EXPECT_TRUE(addedNow == state(before, addedFile) || addedNow == "none") << addedNow;
                EXPECT_EQ(rows.Marked(run.added), addedNow != state(before, addedFile));
            } else {
                EXPECT_EQ(addedNow, state(before, addedFile));
            }
            if (restores) {
                EXPECT_TRUE(updatedNow == state(before, updatedFile) ||
                            updatedNow == "file " + kStartContent)
                    << updatedNow;
                EXPECT_EQ(rows.Marked(run.updated), updatedNow != state(before, updatedFile));
            } else {
                EXPECT_EQ(updatedNow, state(before, updatedFile));
            }
            const bool allDone =
                (!deletes || rows.Marked(run.added)) && (!restores || rows.Marked(run.updated));
            if (!allDone) {
                ASSERT_FALSE(run.box.shown.empty());
                EXPECT_NE(run.box.shown.back().style & mb::kIconExclamation, 0)
                    << "what could not be done is said";
            }
        }
    }
}

// 内容の表示 of an added row reads the row's own host file as it is now, and nothing else:
// a case twin is not the file, a link in its place is not followed, and a file changed or
// replaced since the stop is shown with a note that says so.
TEST(RowFileActions, TheContentOfAnAddedRowIsItsOwnFileAsItIsNow) {
    using Status = ContentChange::Status;
    struct Case {
        const char* what;
        std::function<void(StoppedRun&, const std::string& host)> change;
        Status status;
        std::string firstLine;  // of the lines shown, when there are any
        bool changedSinceStop;
    } cases[] = {
        {"nothing", [](StoppedRun&, const std::string&) {}, Status::Compared, "[setup]", false},
        {"rewritten since the stop",
         [](StoppedRun&, const std::string& host) {
             TempDir::Write(host, "[later]\r\n");
             TempDir::SetTime(host, kNew + 60);
         },
         Status::Compared, "[later]", true},
        {"another file put in its place at the same time",
         [](StoppedRun&, const std::string& host) {
             // Made beside it first, so that it cannot get the old file's inode.
             TempDir::Write(host + ".new", "[other]\r\n");
             TempDir::SetTime(host + ".new", kNew);
             fs::rename(host + ".new", host);
         },
         Status::Compared, "[other]", true},
        {"renamed only in case",
         [](StoppedRun&, const std::string& host) {
             fs::rename(host, Parent(host) + "/" + FlipCase(Base(host)));
         },
         Status::FileMissing, "", false},
        {"a link in its place",
         [](StoppedRun& run, const std::string& host) {
             fs::remove(host);
             fs::create_symlink(run.tmp / "elsewhere/mine.txt", host);
         },
         Status::LinkRefused, "", false},
        {"a directory in its place",
         [](StoppedRun&, const std::string& host) {
             fs::remove(host);
             fs::create_directory(host);
         },
         Status::FileUnreadable, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StoppedRun run;
        const StatusRows& rows = run.model.session.rows;
        EXPECT_TRUE(ActionsOf(run.model.session, run.model.paths, run.services, run.added).showContent);
        EXPECT_FALSE(
            ActionsOf(run.model.session, run.model.paths, run.services, run.updated).showContent);
        c.change(run, rows.HostPath(run.added));
        const auto before = Tree(run.tmp.path());
        const ContentChange content = AddedContentOf(run.model.session, run.added, run.files);
        EXPECT_EQ(Tree(run.tmp.path()), before);
        EXPECT_TRUE(content.added);
        EXPECT_EQ(content.status, c.status);
        EXPECT_EQ(content.changedSinceStop, c.changedSinceStop);
        EXPECT_EQ(content.HasLines(), !c.firstLine.empty());
        if (content.HasLines()) {
            EXPECT_EQ(content.diff.lines.front().bytes, c.firstLine);
            for (const DiffLine& line : content.diff.lines) EXPECT_EQ(line.kind, DiffLineKind::Added);
        }
        std::string notes;
        for (const std::string& note : content.Notes()) notes += note;
        EXPECT_EQ(notes.find("the user's own file"), std::string::npos);
        EXPECT_EQ(notes.find(T().contentChangedSinceStop) != std::string::npos, c.changedSinceStop);
        // Once deleted, the row offers it no more.
        if (c.status == Status::Compared) {
            SelectRow(run.model, static_cast<int>(run.added));
            run.box.answers = {mb::kIdOk};
            DeleteAddedFile(run.model, run.services);
            EXPECT_FALSE(
                ActionsOf(run.model.session, run.model.paths, run.services, run.added).showContent);
        }
    }
}

}  // namespace
}  // namespace tolmi
