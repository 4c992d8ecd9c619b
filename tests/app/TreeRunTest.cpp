#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "app/MainWindowModel.h"
#include "app/CalibrationExcludes.h"
#include "app/Environment.h"
#include "app/MonitoringRun.h"
#include "app/Settings.h"
#include "app/WindowCommands.h"
#include "app/WindowView.h"
#include "monitor/Session.h"
#include "monitor/Texts.h"
#include "platform/FileSystem.h"
#include "platform/HostCompressedFiles.h"
#include "platform/Profile.h"
#include "platform/Text.h"
#include "platform/scripted/Scripted.h"
#include "store/RunStore.h"
#include "store/RunStoreSteps.h"
#include "store/ContentChange.h"
#include "store/RunUndo.h"
#include "store/StoreServices.h"
#include "tests/DirectoryReadFault.h"
#include "tests/Japanese.h"
#include "tests/TempDir.h"
#include "tests/TestMachine.h"
#include "tree/PatternField.h"
#include "tree/TreeTexts.h"
#include "registry/RegistryDiff.h"
#include "tests/registry/RecordedRegistry.h"

namespace tolmi {
namespace {

using testing::J;
using testing::LocalTime;
using testing::TempDir;
using Strings = std::vector<std::string>;

const std::int64_t kOld = LocalTime(1995, 7, 14, 9, 5, 7);
const std::int64_t kNew = LocalTime(1995, 7, 15, 18, 30, 0);
const std::string kNewText = "95/07/15 18:30:00";
const std::string kOldText = "95/07/14 09:05:07";

// A whole program without a window: drive C: on a temporary directory, the run store in
// C:\TOLMI, scripted boxes. Runs are pressed on the window's model, as the buttons do.
struct TreeMachine : testing::StoredMachine {
    MainWindowModel model;

    TreeMachine() { clock.now = LocalTime(2024, 3, 1, 14, 2, 0); }

    std::string File(const std::string& rel, const std::string& bytes = "x",
                     std::int64_t time = kOld) {
        const std::string path = tmp.File(rel, bytes);
        TempDir::SetTime(path, time);
        return path;
    }
    void Press(const std::string& pattern) {
        model.input.patternText = pattern;
        ToggleMonitoring(model, services);
    }
    Session& session() { return model.session; }
    Strings Rows() const { return model.session.rows.Texts(); }
};

std::string Deleted(const std::string& name, const std::string& time = kOldText) {
    return T().kindDeleted + "\t" + name + "\t" + time;
}
std::string Added(const std::string& name, const std::string& time = kNewText) {
    return T().kindAdded + "\t" + name + "\t" + time;
}
std::string Updated(const std::string& name, const std::string& time = kNewText) {
    return T().kindUpdated + "\t" + name + "\t" + time;
}

// The windows directory of a small machine, and what an installer does to it.
void MakeWindows(TreeMachine& m) {
    m.File("c/WINDOWS/WIN.INI");
    m.File("c/WINDOWS/readme.txt");
    m.File("c/WINDOWS/System/MMSYSTEM.INI");
    m.File("c/WINDOWS/System/deep/X.INI");
    m.File("c/WINDOWS/System/old.drv");
    m.File("c/WINDOWS/temp/keep.ini");
}
void Install(TreeMachine& m) {
    m.File("c/WINDOWS/WIN.INI", "changed", kNew);
    m.File("c/WINDOWS/System/new.drv", "n", kNew);
    m.File("c/WINDOWS/System/deep/er/Y.INI", "y", kNew);
    m.File("c/WINDOWS/temp/t.ini", "t", kNew);
    std::filesystem::remove(m.tmp / "c/WINDOWS/System/deep/X.INI");
    std::filesystem::remove(m.tmp / "c/WINDOWS/System/old.drv");
}

// Every form of the field, from the start to the stop, on one tree: the rows name the
// files below the field's directory part, in one descending order.
TEST(TreeRunTest, EveryFormOfTheFieldReportsWhatChangedBelowIt) {
    struct Case {
        std::string field;
        Strings rows;
    };
    const std::vector<Case> cases = {
        {"C:\\WINDOWS\\**\\*.INI",
         {Updated("win.ini"), Added("temp\\t.ini"), Deleted("system\\deep\\x.ini"),
          Added("system\\deep\\er\\y.ini")}},
        {"c:\\windows\\*.ini;system\\*.drv",
         {Updated("win.ini"), Deleted("system\\old.drv"), Added("system\\new.drv")}},
        {"c:\\windows\\system\\*.drv;c:\\windows\\*.ini",
         {Updated("win.ini"), Deleted("system\\old.drv"), Added("system\\new.drv")}},
        {"c:\\windows\\**\\*.ini;!temp\\", {Updated("win.ini"), Deleted("system\\deep\\x.ini"),
                                            Added("system\\deep\\er\\y.ini")}},
        {"!t.ini;c:\\windows\\**\\*.ini;!system\\deep\\**\\*",
         {Updated("win.ini")}},
        {"c:\\windows\\system\\**\\*;  ;c:\\windows\\system\\deep\\**\\*.ini",
         {Deleted("old.drv"), Added("new.drv"), Deleted("deep\\x.ini"),
          Added("deep\\er\\y.ini")}},
        {"\"c:\\windows\\system\\deep\\**\\*.ini\"",
         {Deleted("x.ini"), Added("er\\y.ini")}},
    };
    for (const Case& c : cases) {
        TreeMachine m;
        MakeWindows(m);
        m.Press(c.field);
        ASSERT_FALSE(m.session().idle) << c.field;
        EXPECT_TRUE(m.session().tree) << c.field;
        Install(m);
        m.Press(c.field);
        ASSERT_TRUE(m.session().idle) << c.field;
        EXPECT_EQ(m.Rows(), c.rows) << c.field;
        EXPECT_TRUE(m.box.shown.empty()) << c.field;
    }
}

// A field without ";" and "**" is no tree: its run is the one-directory run of old.
TEST(TreeRunTest, AFieldWithoutSemicolonOrStarStarIsTheFlatRun) {
    TreeMachine m;
    MakeWindows(m);
    m.Press("c:\\windows\\*.ini");
    EXPECT_FALSE(m.session().tree);
    EXPECT_EQ(m.session().dirPart, "c:\\windows\\");
    EXPECT_EQ(m.Rows(), (Strings{"001)\twin.ini\t" + kOldText}));
    Install(m);
    m.Press("c:\\windows\\*.ini");
    EXPECT_EQ(m.Rows(), (Strings{Updated("win.ini")}));
}

// What cannot be used gets the bad-input box naming the item, and no run starts.
TEST(TreeRunTest, BadInputGetsTheBoxAndNoRun) {
    struct Case {
        std::string field;
        PatternError::Kind kind;
        std::string item;
    };
    const std::vector<Case> cases = {
        {"c:\\windows\\*.ini;\"system\\*.drv", PatternError::Kind::UnmatchedQuote,
         "\"system\\*.drv"},
        {"c:\\windows\\a**b\\*.ini;x", PatternError::Kind::StarStarNotAlone,
         "c:\\windows\\a**b\\*.ini"},
        {"!*.log;!temp\\", PatternError::Kind::OnlyExcludes, ""},
        {"c:\\windows\\**\\*.ini;c:\\nothere\\*.ini", PatternError::Kind::BaseMissing,
         "c:\\nothere\\*.ini"},
    };
    for (const Case& c : cases) {
        TreeMachine m;
        MakeWindows(m);
        m.Press(c.field);
        EXPECT_TRUE(m.session().idle) << c.field;
        EXPECT_FALSE(m.store.HasRun()) << c.field;
        EXPECT_TRUE(m.Rows().empty()) << c.field;
        ASSERT_EQ(m.box.shown.size(), 1u) << c.field;
        const std::string& text = m.box.shown[0].text;
        EXPECT_EQ(text.rfind(TT().badItem, 0), 0u) << text::ToUtf8(text);
        if (!c.item.empty()) {
            EXPECT_NE(text.find(c.item), std::string::npos) << text::ToUtf8(text);
        }
        auto parsed = PatternField::Parse(text::Lower(c.field));
        if (const PatternError* e = std::get_if<PatternError>(&parsed)) {
            EXPECT_EQ(e->kind, c.kind) << c.field;
            EXPECT_EQ(text, e->Text());
        } else {
            EXPECT_EQ(c.kind, PatternError::Kind::BaseMissing) << c.field;
        }
    }
}

// Nothing under a directory that could not be read is reported, at either end; the box
// names the directory and why.
TEST(TreeRunTest, NothingUnderAnUnreadableDirectoryIsDeletedOrAdded) {
    for (const bool atStart : {false, true}) {
        TreeMachine m;
        m.File("c/w/a.ini");
        for (int i = 0; i < 12; ++i) m.File("c/w/bad/f" + std::to_string(i) + ".ini");
        m.File("c/w/bad/sub/g.ini");
        const std::string field = "c:\\w\\**\\*.ini";
        {
            std::optional<testing::DirectoryReadFault> fault;
            if (atStart) fault.emplace(m.tmp / "c/w/bad", 4, EIO);
            m.Press(field);
        }
        ASSERT_FALSE(m.session().idle);
        // The other end finds the files of the unreadable one gone, or new.
        if (atStart) {
            m.File("c/w/bad/new.ini", "n", kNew);
        } else {
            std::filesystem::remove(m.tmp / "c/w/bad/f3.ini");
            std::filesystem::remove(m.tmp / "c/w/bad/sub/g.ini");
        }
        m.File("c/w/a.ini", "changed", kNew);
        {
            std::optional<testing::DirectoryReadFault> fault;
            if (!atStart) fault.emplace(m.tmp / "c/w/bad", 4, EIO);
            m.Press(field);
        }
        ASSERT_TRUE(m.session().idle) << atStart;
        EXPECT_EQ(m.Rows(), (Strings{Updated("a.ini")})) << atStart;
        // Named once, at the end that could not read it.
        ASSERT_EQ(m.box.shown.size(), 1u) << atStart;
        EXPECT_NE(m.box.shown[0].text.find("bad\\: "), std::string::npos)
            << text::ToUtf8(m.box.shown[0].text);
    }
}

// A directory gone below one read completely has taken its files with it: they are
// deleted, whether it went before the walk or while the walk read its parent.
TEST(TreeRunTest, AVanishedDirectoryUnderAReadParentIsGone) {
    for (const bool whileWalking : {false, true}) {
        TreeMachine m;
        m.File("c/w/a.ini");
        m.File("c/w/going/b.ini");
        m.File("c/w/going/deeper/c.ini");
        m.Press("c:\\w\\**\\*.ini");
        ASSERT_FALSE(m.session().idle);
        if (whileWalking) {
            testing::RemoveFilesWhileReading(m.tmp / "c/w", 1, {m.tmp / "c/w/going"});
        } else {
            std::filesystem::remove_all(m.tmp / "c/w/going");
        }
        m.Press("c:\\w\\**\\*.ini");
        testing::StopFailingDirectoryReads();
        EXPECT_FALSE(std::filesystem::exists(m.tmp / "c/w/going"));
        ASSERT_TRUE(m.session().idle);
        EXPECT_EQ(m.Rows(), (Strings{Deleted("going\\deeper\\c.ini"), Deleted("going\\b.ini")}))
            << whileWalking;
        EXPECT_TRUE(m.box.shown.empty());
    }
}

// A base gone at the stop is no bad input: its files are deleted.
TEST(TreeRunTest, ABaseGoneAtTheStopHasItsFilesDeleted) {
    TreeMachine m;
    m.File("c/w/a.ini");
    m.File("c/app/b.ini");
    m.Press("c:\\w\\*.ini;c:\\app\\**\\*.ini");
    ASSERT_FALSE(m.session().idle);
    EXPECT_EQ(m.session().dirPart, "c:\\");
    std::filesystem::remove_all(m.tmp / "c/app");
    m.Press("c:\\w\\*.ini;c:\\app\\**\\*.ini");
    ASSERT_TRUE(m.session().idle);
    EXPECT_EQ(m.Rows(), (Strings{Deleted("app\\b.ini")}));
    EXPECT_TRUE(m.box.shown.empty());
}

// A directory renamed only in case keeps its files' names at every level.
TEST(TreeRunTest, ACaseRenameAtDepthChangesNothing) {
    TreeMachine m;
    m.File("c/w/Sub/Deep/a.ini");
    m.Press("c:\\w\\**\\*.ini");
    std::filesystem::rename(m.tmp / "c/w/Sub/Deep", m.tmp / "c/w/Sub/DEEP");
    std::filesystem::rename(m.tmp / "c/w/Sub", m.tmp / "c/w/sUB");
    m.Press("c:\\w\\**\\*.ini");
    ASSERT_TRUE(m.session().idle);
    EXPECT_TRUE(m.Rows().empty());
    EXPECT_EQ(m.session().notice, Notice::NoChanges);
}

// Deleting an added file names the directory part and the row's name, and deletes that
// host file alone; in a tree of host paths the separator is "/".
TEST(TreeRunTest, DeletingAnAddedFileNamesItsWholePath) {
    struct Case {
        std::string field;
        std::string file;  // below the temporary directory
        std::string shown;
    };
    TempDir names;
    const std::string host = names.Dir("host");
    names.File("host/a.conf", "a");
    const std::vector<Case> cases = {
        {"c:\\w\\**\\*.ini", "c/w/Sub/New.ini", "c:\\w\\sub\\new.ini"},
        {"c:\\w\\*.ini;c:\\x\\**\\*.ini", "c/x/Sub/New.ini", "c:\\x\\sub\\new.ini"},
        {host + "/**/*.conf", "HOST", host + "/sub/new.conf"},
    };
    for (const Case& c : cases) {
        TreeMachine m;
        m.File("c/w/a.ini");
        m.File("c/x/b.ini");
        m.Press(c.field);
        ASSERT_FALSE(m.session().idle) << c.field;
        const std::string added =
            c.file == "HOST" ? names.File("host/Sub/new.conf", "n") : m.File(c.file, "n", kNew);
        const std::string twin = std::filesystem::path(added).parent_path() / "NEW.INI";
        if (c.file != "HOST") m.File(std::filesystem::relative(twin, m.tmp / "").string(), "t");
        m.Press(c.field);
        int row = -1;
        for (std::size_t i = 0; i < m.session().rows.size(); ++i) {
            if (m.session().rows.HostPath(i) == added) row = static_cast<int>(i);
        }
        ASSERT_GE(row, 0) << c.field;
        SelectRow(m.model, row);
        ASSERT_TRUE(ViewOf(m.model).cmdDelEnabled);
        m.box.answers = {mb::kIdOk};
        DeleteAddedFile(m.model, m.services);
        ASSERT_EQ(m.box.shown.size(), 1u);
        // The field is lower-cased as the flat search's pattern is, host paths too.
        EXPECT_EQ(m.box.shown[0].text, T().confirmDelete + "\n" + text::Lower(c.shown));
        EXPECT_FALSE(std::filesystem::exists(added)) << c.field;
        if (c.file != "HOST") {
            EXPECT_TRUE(std::filesystem::exists(twin)) << c.field;
        }
        EXPECT_TRUE(m.session().rows.Marked(static_cast<std::size_t>(row)));
    }
}

// A tree run kept in the store comes back after the program ends: its field, its rows,
// its directory part; its stop then reports as if the program had never ended, and an
// undo puts back that one host file.
TEST(TreeRunTest, ATreeRunIsKeptResumedAndUndone) {
    TempDir tmp;
    const std::string field = "c:\\windows\\*.ini;system\\**\\*.ini";
    auto machine = [&](auto&& body) {
        testing::Machine m(tmp.Drives(), tmp.Dir("c/TOLMI"));
        Session session;
        Options options;
        Paths paths;
        body(session, options, paths, m.services, m.box);
    };
    const std::string mm = tmp.File("c/WINDOWS/System/MMSYSTEM.INI", "[drivers]\r\n");
    TempDir::SetTime(mm, kOld);
    const std::string other = tmp.File("c/WINDOWS/Other/MMSYSTEM.INI", "[other]\r\n");
    TempDir::SetTime(tmp.File("c/WINDOWS/WIN.INI", "w"), kOld);
    machine([&](Session& s, Options& o, Paths& p, StoreServices& sv, scripted::MessageBox&) {
        ToggleMonitoring(s, o, p, field, sv);
        ASSERT_FALSE(s.idle);
        ASSERT_TRUE(s.store.runSaved);
        s.store.suspending = true;
    });
    TempDir::SetTime(tmp.File("c/WINDOWS/System/MMSYSTEM.INI", "[drivers]\r\nwave=x\r\n"), kNew);
    machine([&](Session& s, Options& o, Paths& p, StoreServices& sv, scripted::MessageBox& box) {
        box.answers = {mb::kIdYes};
        ASSERT_TRUE(OfferToResume(s, p, sv));
        EXPECT_FALSE(s.idle);
        EXPECT_TRUE(s.tree);
        EXPECT_EQ(s.pattern, field);
        EXPECT_EQ(s.dirPart, "c:\\windows\\");
        EXPECT_EQ(s.rows.Texts(),
                  (Strings{"001)\twin.ini\t" + kOldText, "002)\tsystem\\mmsystem.ini\t" + kOldText}));
        ToggleMonitoring(s, o, p, field, sv);
        ASSERT_TRUE(s.idle);
        ASSERT_EQ(s.rows.Texts(), (Strings{Updated("system\\mmsystem.ini")}));
        box.answers = {mb::kIdOk};
        ASSERT_TRUE(ActionsOf(s, p, sv, 0).undo);
        EXPECT_TRUE(UndoRow(s, p, sv, 0));
        EXPECT_EQ(TempDir::Read(mm), "[drivers]\r\n");
        EXPECT_EQ(TempDir::Read(other), "[other]\r\n");
    });
}

// Another directory put in a base's place is not the run's directory: the run is not
// resumed there.
TEST(TreeRunTest, AResumedTreeRunKnowsItsBasesByIdentity) {
    TempDir tmp;
    const std::string field = "c:\\w\\*.ini;c:\\app\\**\\*.ini";
    tmp.File("c/w/a.ini");
    tmp.File("c/app/b.ini");
    auto open = [&](bool replaced) {
        testing::Machine m(tmp.Drives(), tmp.Dir("c/TOLMI"));
        Session session;
        Paths paths;
        if (!replaced) {
            Options options;
            ToggleMonitoring(session, options, paths, field, m.services);
            return !session.idle;
        }
        m.box.answers = {mb::kIdNo};
        const bool resumed = OfferToResume(session, paths, m.services);
        EXPECT_FALSE(m.box.shown.empty());
        if (!m.box.shown.empty()) {
            EXPECT_NE(m.box.shown[0].text.find(T().resumeElsewhere), std::string::npos);
        }
        return resumed;
    };
    ASSERT_TRUE(open(false));
    std::filesystem::rename(tmp / "c/app", tmp / "c/app.old");
    tmp.File("c/app/b.ini");
    EXPECT_FALSE(open(true));
}

// A directory on the way that became a link leads elsewhere: neither undo nor deletion
// acts through it, nor is an added file's content read through it.
TEST(TreeRunTest, NoUndoOrDeletionThroughADirectoryThatBecameALink) {
    TreeMachine m;
    const std::string field = "c:\\w\\**\\*.ini";
    const std::string mine = m.File("c/w/sub/a.ini", "mine");
    m.Press(field);
    m.File("c/w/sub/a.ini", "changed", kNew);
    m.File("c/w/sub/new.ini", "n", kNew);
    m.Press(field);
    ASSERT_EQ(m.Rows(), (Strings{Added("sub\\new.ini"), Updated("sub\\a.ini")}));
    // The directory swapped for a link to another one holding files of the same names.
    m.File("c/elsewhere/a.ini", "theirs");
    m.File("c/elsewhere/new.ini", "theirs");
    std::filesystem::rename(m.tmp / "c/w/sub", m.tmp / "c/w/sub.moved");
    std::filesystem::create_directory_symlink(m.tmp / "c/elsewhere", m.tmp / "c/w/sub");

    m.box.answers = {mb::kIdOk, mb::kIdOk, mb::kIdOk};
    EXPECT_FALSE(UndoRow(m.session(), m.model.paths, m.services, 1));
    SelectRow(m.model, 0);
    DeleteAddedFile(m.model, m.services);
    EXPECT_EQ(TempDir::Read(m.tmp / "c/elsewhere/a.ini"), "theirs");
    EXPECT_TRUE(std::filesystem::exists(m.tmp / "c/elsewhere/new.ini"));
    EXPECT_FALSE(m.session().rows.Marked(0));
    EXPECT_FALSE(m.session().rows.Marked(1));
    Strings refused;
    for (const auto& shown : m.box.shown) {
        if (shown.text.find(T().undoRefusedLink) != std::string::npos) refused.push_back(shown.text);
    }
    EXPECT_EQ(refused.size(), 2u);
    const ContentChange content = AddedContentOf(m.session(), 0, m.store.Files());
    EXPECT_EQ(content.status, ContentChange::Status::LinkRefused);
    EXPECT_TRUE(content.diff.lines.empty());
    (void)mine;
}

// A field longer than the history keeps is used whole; a box says the history gives it
// back cut, and the store keeps it whole.
TEST(TreeRunTest, ALongFieldIsUsedWholeAndTheBoxSaysTheHistoryCutsIt) {
    TreeMachine m;
    m.File("c/a_rather_long_directory_name/another_rather_long_directory/a.ini");
    m.File("c/w/b.ini");
    const std::string field =
        "c:\\a_rather_long_directory_name\\another_rather_long_directory\\**\\*.ini;c:\\w\\*.ini";
    ASSERT_GT(field.size(), 79u);
    m.Press(field);
    ASSERT_FALSE(m.session().idle);
    ASSERT_EQ(m.box.shown.size(), 1u);
    EXPECT_EQ(m.box.shown[0].text, TT().longField);
    EXPECT_EQ(m.session().pattern, field);
    EXPECT_EQ(m.store.Manifest().pattern, field);
    EXPECT_EQ(m.Rows().size(), 2u);

    // A one-directory field of that length keeps its old meaning and asks nothing.
    TreeMachine flat;
    const std::string longFlat = "c:\\" + std::string(90, 'd') + "\\*.ini";
    flat.File("c/" + std::string(90, 'd') + "/a.ini");
    flat.Press(longFlat);
    EXPECT_FALSE(flat.session().idle);
    EXPECT_TRUE(flat.box.shown.empty());
}

// The history gives a long field back cut: a cut field that no longer parses is listed as
// it is, and refused with the bad-input box only when it is used.
TEST(TreeRunTest, AHistoryFieldThatNoLongerParsesIsListedAndRefusedWhenUsed) {
    TreeMachine m;
    m.File("c/w/a.ini");
    // A quoted item whose closing quote lies beyond what the history keeps.
    const std::string field =
        "c:\\w\\*.ini;\"c:\\w\\" + std::string(70, 'n') + ";x\\*.ini\"";
    ASSERT_GT(field.size(), 79u);
    FormProgramDirectory(m.model, "C:\\TOLMI");
    m.model.input.patterns = {field};
    ASSERT_TRUE(SaveSettings(m.model, m.profile).saved);
    EXPECT_NE(TempDir::Read(m.tmp / "c/TOLMI/tolmi.ini").find("SearchDir1=" + field + "\r\n"),
              std::string::npos)
        << "written whole";

    MainWindowModel loaded;
    FormProgramDirectory(loaded, "C:\\TOLMI");
    LoadPatternList(loaded, m.profile);
    ASSERT_EQ(loaded.input.patterns, (Strings{field.substr(0, 79)}));
    EXPECT_TRUE(m.box.shown.empty()) << "nothing is said while it is only listed";

    m.model.input.patternText = loaded.input.patterns[0];
    ToggleMonitoring(m.model, m.services);
    EXPECT_TRUE(m.session().idle);
    ASSERT_EQ(m.box.shown.size(), 1u);
    auto parsed = PatternField::Parse(text::Lower(field.substr(0, 79)));
    ASSERT_TRUE(std::holds_alternative<PatternError>(parsed));
    EXPECT_EQ(std::get<PatternError>(parsed).kind, PatternError::Kind::UnmatchedQuote);
    EXPECT_EQ(m.box.shown[0].text, std::get<PatternError>(parsed).Text());
}

// Wine rewrites its registry files on every start: a file whose only changes are keys'
// stamps and "#time=" lines carries the tag in the window alone, and its diff hides those
// lines, saying how many; a file with a real change shows it, its stamps hidden all the same.
TEST(TreeRunTest, WineRegistryFilesRewrittenOnlyInTheirStampsAreTagged) {
    using testing::RecordedRegistry;
    TreeMachine m;
    FormProgramDirectory(m.model, "C:\\TOLMI");
    m.model.options.logAtStop = true;
    m.model.paths.logFileName = "TOLMILOG.TXT";
    m.model.paths.logFilePath = "C:\\TOLMI\\TOLMILOG.TXT";
    const std::string field = "c:\\p\\*.reg;drive_c\\**\\*.ini";
    m.File("c/p/user.reg", RecordedRegistry("user.reg-update.before"));
    m.File("c/p/userdef.reg", RecordedRegistry("user.reg-regadd.before"));
    m.File("c/p/drive_c/windows/win.ini");
    m.Press(field);
    ASSERT_FALSE(m.session().idle);
    m.File("c/p/user.reg", RecordedRegistry("user.reg-update.after"), kNew);
    m.File("c/p/userdef.reg", RecordedRegistry("user.reg-regadd.after"), kNew);
    m.Press(field);
    ASSERT_TRUE(m.session().idle);
    ASSERT_EQ(m.Rows(), (Strings{Updated("userdef.reg"), Updated("user.reg")}));
    EXPECT_EQ(m.session().wineStampRows, (std::vector<std::size_t>{1}));
    // Never in the row text, the clipboard or the log.
    const std::string log = TempDir::Read(m.tmp / ("c/TOLMI/" + m.model.paths.logFileName));
    EXPECT_NE(log.find("user.reg"), std::string::npos) << log;
    EXPECT_EQ(log.find(T().wineStampsTag), std::string::npos);
    for (const std::string& row : m.Rows()) EXPECT_EQ(row.find(T().wineStampsTag), std::string::npos);

    struct Case {
        std::size_t row;
        const char* recorded;
        bool stampsOnly;
    };
    for (const Case& c : {Case{1, "user.reg-update", true}, Case{0, "user.reg-regadd", false}}) {
        const ContentChange change = ChangeOf(m.session(), m.model.paths, m.services, c.row);
        ASSERT_EQ(change.status, ContentChange::Status::Compared) << c.recorded;
        EXPECT_EQ(change.wineStampsOnly, c.stampsOnly) << c.recorded;
        const auto before = registry::WineRegistryFile::Parse(
            RecordedRegistry(std::string(c.recorded) + ".before"));
        const auto after = registry::WineRegistryFile::Parse(
            RecordedRegistry(std::string(c.recorded) + ".after"));
        EXPECT_EQ(change.hiddenLines, registry::DiffRegistries(before, after).hiddenLines)
            << c.recorded;
        // What stays is the key that was added, whole, its own "#time=" line with it.
        std::vector<std::string> changed;
        for (const DiffLine& line : change.diff.lines) {
            if (line.kind == DiffLineKind::Same) continue;
            changed.push_back(line.bytes);
            EXPECT_EQ(line.kind, DiffLineKind::Added) << c.recorded << ": " << line.bytes;
        }
        if (!c.stampsOnly) {
            ASSERT_GE(changed.size(), 3u);
            EXPECT_EQ(changed[0].rfind("[Software\\\\Tolmi Test] ", 0), 0u) << changed[0];
            EXPECT_EQ(changed[1].rfind("#time=", 0), 0u) << changed[1];
        }
        EXPECT_EQ(changed.empty(), c.stampsOnly) << c.recorded;
        const std::vector<std::string> notes = change.Notes();
        EXPECT_NE(std::find(notes.begin(), notes.end(),
                            T().diffHiddenStamps + std::to_string(change.hiddenLines) +
                                T().linesSuffix),
                  notes.end())
            << c.recorded;
    }
}

// A calibration's rows become ticked candidates: a file its path, three or more rows in one
// directory that directory. The ticked ones go into exclude.txt under the field's scope, and
// the next run of the field no longer sees them.
TEST(TreeRunTest, CalibrationRowsBecomeExcludesKeptUnderTheFieldsScope) {
    TreeMachine m;
    const std::string field = "c:\\p\\*.reg;drive_c\\**\\*";
    m.File("c/p/user.reg");
    m.File("c/p/drive_c/windows/win.ini");
    m.File("c/p/drive_c/windows/Temp/a.tmp");
    m.Press(field);
    ASSERT_FALSE(m.session().idle);
    // What a no-op of the launcher changes on its own.
    m.File("c/p/user.reg", "stamps", kNew);
    m.File("c/p/drive_c/windows/Temp/b.tmp", "b", kNew);
    m.File("c/p/drive_c/windows/Temp/c.tmp", "c", kNew);
    std::filesystem::remove(m.tmp / "c/p/drive_c/windows/Temp/a.tmp");
    m.Press(field);
    ASSERT_EQ(m.Rows(), (Strings{Updated("user.reg"), Added("drive_c\\windows\\temp\\c.tmp"),
                                 Added("drive_c\\windows\\temp\\b.tmp"),
                                 Deleted("drive_c\\windows\\temp\\a.tmp")}));
    std::vector<CandidateExclude> candidates = CalibrationCandidates(m.session().rows);
    ASSERT_EQ(candidates.size(), 2u);
    EXPECT_EQ(candidates[0].exclude, "user.reg");
    EXPECT_EQ(candidates[1].exclude, "drive_c\\windows\\temp\\");
    EXPECT_EQ(candidates[1].rows, 3u);
    // The registry file is offered unticked: installers write there.
    EXPECT_FALSE(candidates[0].ticked);
    EXPECT_TRUE(candidates[1].ticked);

    FormProgramDirectory(m.model, "C:\\TOLMI");
    const std::string excludeFile = m.tmp / "c/TOLMI/exclude.txt";
    std::string error;
    ASSERT_TRUE(SaveCalibrationExcludes(excludeFile, m.session().dirPart, candidates, m.files,
                                        &error))
        << text::ToUtf8(error);
    EXPECT_EQ(TempDir::Read(excludeFile), "[c:\\p\\]\r\ndrive_c\\windows\\temp\\\r\n");

    m.Press(field);
    ASSERT_FALSE(m.session().idle);
    EXPECT_EQ(m.Rows(), (Strings{"001)\tuser.reg\t" + kNewText,
                                 "002)\tdrive_c\\windows\\win.ini\t" + kOldText}));
    ASSERT_EQ(m.session().excluded.size(), 1u);
    EXPECT_EQ(m.session().excluded[0].name, "drive_c\\windows\\temp\\");
    m.File("c/p/drive_c/windows/Temp/d.tmp", "d", kNew);
    m.Press(field);
    EXPECT_TRUE(m.Rows().empty());

    // Nothing ticked writes nothing.
    for (CandidateExclude& c : candidates) c.ticked = false;
    const std::string none = m.tmp / "c/TOLMI/none.txt";
    EXPECT_TRUE(SaveCalibrationExcludes(none, "c:\\p\\", candidates, m.files));
    EXPECT_FALSE(std::filesystem::exists(none));
}

}  // namespace
}  // namespace tolmi
