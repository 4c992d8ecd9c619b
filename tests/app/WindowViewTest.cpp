/*
 * Checks that ViewOf turns each state of the model into the right window. Every case starts from a
 * fresh model, lets a function bring it into the state, and compares the resulting view with a
 * Look that names the expected outcome. Running and Report build the two basic states, and many
 * cases call one of them and then change a single detail. The view is computed from the model
 * alone, so no files, clock or window are needed.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/MainWindowModel.h"
#include "app/WindowView.h"
#include "monitor/Texts.h"
#include "tests/TempDir.h"

namespace tolmi {
namespace {

using testing::LocalTime;

const std::int64_t kTime = LocalTime(1995, 7, 14, 9, 5, 7);
const std::string kPattern = "c:\\windows\\*.ini";

// What the window shows, as the cases below name it.
struct Look {
    // The defaults describe an idle window with a pattern typed and no report, so a case names
    // just the fields that differ. The caption has no usable default and is given in each case.
    bool running = false;
    std::string button = {};  // the start/stop caption
    bool startEnabled = true;
    bool deleteEnabled = false;
    bool listShown = true;
    bool copyEnabled = false;
    bool undoAllEnabled = false;
    bool suspendEnabled = false;
    bool storeItemsEnabled = true;  // 変更内容を保存, 内容も比較 and the four backups
    std::string message = {};       // empty: the label is hidden
    std::string statusLine = {};    // also the message's tool tip, and the help link with it
};

// Adds rows numbered from 1, as a start's listing has them.
void Listing(MainWindowModel& model, int files) {
    for (int i = 1; i <= files; ++i)
        model.session.rows.Append(RowKind::Listing, i, "f" + std::to_string(i), kTime, "/f");
}

// A run under way whose record is in the store. The pattern goes into the session, apart from the
// text in the input box.
void Running(MainWindowModel& model) {
    model.session.idle = false;
    model.session.pattern = kPattern;
    model.session.startTime = "95/07/14 09:05:07";
    model.session.store = {true, true, false};
    Listing(model, 3);
}

// A stop's report: an updated, an added (selected) and a deleted row, the run in the store.
void Report(MainWindowModel& model) {
    Session& session = model.session;
    session.pattern = kPattern;
    session.stopTime = "95/07/15 18:30:00";
    session.store = {true, true, false};
    session.rows.Append(RowKind::Updated, 0, "win.ini", kTime, "/w/win.ini");
    session.rows.Append(RowKind::Added, 0, "new.ini", kTime, "/w/new.ini");
    session.rows.Append(RowKind::Deleted, 0, "old.ini", kTime, "/w/old.ini");
    // Index 1 is the added row, the one kind that can be deleted.
    model.input.selectedRow = 1;
    // Ties the selection to the current set of rows. Without a matching generation the selected
    // index counts as stale and the delete button stays off.
    model.input.selectedRows = session.rows.RowsGeneration();
}

// Every state the window can be in, from its model to its look: each rule of the view
// is seen in both its outcomes.
TEST(WindowViewTest, EveryStateHasItsLook) {
    const Texts& t = T();
    struct Case {
        const char* what;
        std::function<void(MainWindowModel&)> make;
        Look look;
    };
    // The caption tells three situations apart: cmdWatch before a first stop, cmdStop during a run
    // and cmdStart once a stop time is known.
    const Case cases[] = {
        {"never run, nothing typed",
         [](MainWindowModel& m) { m.input.patternText.clear(); },
         {.button = t.cmdWatch, .startEnabled = false}},
        {"never run, only blanks typed",
         [](MainWindowModel& m) { m.input.patternText = "   "; },
         {.button = t.cmdWatch, .startEnabled = false}},
        {"never run, a pattern typed", [](MainWindowModel&) {}, {.button = t.cmdWatch}},
        {"running", Running, {.running = true, .button = t.cmdStop, .suspendEnabled = true}},
        {"resumed from the store at load",
         [](MainWindowModel& m) {
             Running(m);
             m.session.stopTime.clear();
         },
         {.running = true, .button = t.cmdStop, .suspendEnabled = true}},
        {"running, the store could not be written",
         [](MainWindowModel& m) {
             Running(m);
             // Suspending relies on the saved run, so it is off when the store could not be
             // written.
             m.session.store.runSaved = false;
         },
         {.running = true, .button = t.cmdStop}},
        {"running, reading the stop's files",
         [](MainWindowModel& m) {
             Running(m);
             m.session.busy = true;
             m.session.progress = Progress::Reading;
             // The count is appended to the reading message as plain digits.
             m.session.filesRead = 1200;
         },
         {.running = true,
          .button = t.cmdStop,
          .suspendEnabled = true,
          .message = t.readingFiles + "1200"}},
        {"stopped with a report, an added row selected",
         Report,
         {.button = t.cmdStart,
          .deleteEnabled = true,
          .copyEnabled = true,
          .undoAllEnabled = true}},
        {"stopped with a report, the selection on the rows of before",
         [](MainWindowModel& m) {
             Report(m);
             // The index still points at the added row, but the generation no longer matches, so
             // deletion goes off while copying and undoing stay.
             m.input.selectedRows = 0;
         },
         {.button = t.cmdStart, .copyEnabled = true, .undoAllEnabled = true}},
        {"stopped with a report, the selected added row deleted",
         [](MainWindowModel& m) {
             Report(m);
             // Marks the selected row itself. The other two rows remain unmarked, so undoing
             // everything is still offered.
             m.session.rows.Mark(1);
         },
         {.button = t.cmdStart, .copyEnabled = true, .undoAllEnabled = true}},
        {"stopped with a report, every row undone",
         [](MainWindowModel& m) {
             Report(m);
             // With every row marked nothing is left to undo, yet the rows can still be copied.
             for (std::size_t i = 0; i < m.session.rows.size(); ++i) m.session.rows.Mark(i);
         },
         {.button = t.cmdStart, .copyEnabled = true}},
        {"stopped with a report that the store does not hold",
         [](MainWindowModel& m) {
             Report(m);
             // Undoing needs the run in the store; deleting an added file does not.
             m.session.store = {};
         },
         {.button = t.cmdStart, .deleteEnabled = true, .copyEnabled = true}},
        {"stopped with a report, a press under way",
         [](MainWindowModel& m) {
             Report(m);
             // While a press is being worked on, deleting, copying and undoing are all off,
             // although the report stays visible.
             m.session.busy = true;
             m.session.progress = Progress::Saving;
         },
         {.button = t.cmdStart, .message = t.savingRun}},
        {"a stop waiting for the start's files to reach the disk",
         [](MainWindowModel& m) {
             Report(m);
             m.session.busy = true;
             m.session.progress = Progress::Flushing;
         },
         {.button = t.cmdStart, .message = t.flushingRun}},
        {"stopped without changes",
         [](MainWindowModel& m) {
             m.session.stopTime = "95/07/15 18:30:00";
             m.session.store = {true, true, false};
             // The notice takes the place of the list, and there is nothing to copy or undo.
             m.session.notice = Notice::NoChanges;
         },
         {.button = t.cmdStart, .listShown = false, .message = t.noChanges}},
        {"no files at the start, the rows of the last report kept hidden",
         [](MainWindowModel& m) {
             Report(m);
             // The rows and the selection are still in the model, so the notice alone has to
             // switch off deleting, copying and undoing.
             m.session.notice = Notice::NoFiles;
             m.session.working.hostDir = "/home/me/.wine/drive_c/windows";
         },
         {.button = t.cmdStart,
          .listShown = false,
          .message = t.noFiles,
          .statusLine = t.lookedIn + "/home/me/.wine/drive_c/windows"}},
        {"no files at the first start",
         [](MainWindowModel& m) {
             m.session.notice = Notice::NoFiles;
             // The host path is UTF-8, and its last six bytes are expected as four in the status
             // line, so the view has to convert the path to the program's own encoding.
             m.session.working.hostDir = "/srv/dos/c/\xe8\xa8\xad\xe5\xae\x9a";
         },
         {.button = t.cmdWatch,
          .listShown = false,
          .message = t.noFiles,
          .statusLine = t.lookedIn + "/srv/dos/c/\x90\xdd\x92\xe8"}},
        {"no files: the drive leads to no directory",
         [](MainWindowModel& m) {
             m.session.notice = Notice::NoFiles;
             // With no directory to name, the status line gives the failure text after a different
             // introduction.
             m.session.working.started = false;
             m.session.working.failure = "drive q: is not in the table";
         },
         {.button = t.cmdWatch,
          .listShown = false,
          .message = t.noFiles,
          .statusLine = t.lookedInNowhere + "drive q: is not in the table"}},
        {"a later copy with a report",
         [](MainWindowModel& m) {
             m.paths.instanceCount = 2;
             Report(m);
             // Has to follow Report, which fills in the store. A later copy keeps nothing there,
             // so undoing is off while deleting still works.
             m.session.store = {};
         },
         {.button = t.cmdStart,
          .deleteEnabled = true,
          .copyEnabled = true,
          .storeItemsEnabled = false}},
        {"a later copy running",
         [](MainWindowModel& m) {
             m.paths.instanceCount = 2;
             Running(m);
             // Cleared after Running for the same reason, which here switches off suspending.
             m.session.store = {};
         },
         {.running = true, .button = t.cmdStop, .storeItemsEnabled = false}},
    };
    for (const Case& c : cases) {
        MainWindowModel model;
        // Written in capitals, unlike kPattern, so the checks can tell the typed text from the
        // pattern of the run. It is set before the case's function, which may replace it.
        model.input.patternText = "C:\\WINDOWS\\*.INI";
        c.make(model);
        const WindowView view = ViewOf(model);
        const Look& look = c.look;
        // Adds the case's description to a failure, since the checks below are shared by all
        // cases.
        SCOPED_TRACE(c.what);
        // The running title shows the session's pattern, not what is in the input box.
        EXPECT_EQ(view.title, look.running ? t.titleRunning + kPattern : t.title);
        const Picture picture = look.running ? Picture::Monitoring : Picture::Idle;
        EXPECT_EQ(view.imgOnOff, picture);
        EXPECT_EQ(view.icon, picture);
        EXPECT_EQ(view.imgOnOffState, look.running ? t.imgOnOffMonitoring : t.imgOnOffIdle);
        EXPECT_EQ(view.lblFileEnabled, !look.running);
        EXPECT_EQ(view.cboSchDirEnabled, !look.running);
        EXPECT_EQ(view.cboSchDirText, model.input.patternText);
        EXPECT_EQ(view.cmdOnOffCaption, look.button);
        EXPECT_EQ(view.cmdOnOffEnabled, look.startEnabled);
        EXPECT_EQ(view.cmdDelEnabled, look.deleteEnabled);
        EXPECT_EQ(view.lstStatusVisible, look.listShown);
        // The label is visible exactly when there is a message, so the two are checked against one
        // field.
        EXPECT_EQ(view.lblMessageVisible, !look.message.empty());
        EXPECT_EQ(view.lblMessageCaption, look.message);
        EXPECT_EQ(view.statusLine, look.statusLine);
        EXPECT_EQ(view.lblMessageToolTip, look.statusLine);
        EXPECT_EQ(view.statusLineFirstUseLink, !look.statusLine.empty());
        EXPECT_EQ(view.mnuClip.enabled, look.copyEnabled);
        EXPECT_EQ(view.mnuUndoAll.enabled, look.undoAllEnabled);
        EXPECT_EQ(view.mnuSuspend.enabled, look.suspendEnabled);
        for (Tick tick : kTicks) {
            // These two ticks do not depend on the store and stay enabled in a later copy too.
            const bool always = tick == Tick::Icon || tick == Tick::Log;
            EXPECT_EQ(view.Item(tick).enabled, always || look.storeItemsEnabled);
        }
    }
}

// The ticks show the options, each its own, in every copy.
TEST(WindowViewTest, EachTickShowsItsOption) {
    for (Tick tick : kTicks) {
        MainWindowModel model;
        // keepCopies is switched off explicitly, so that the option set next is the only one
        // expected to be on.
        model.options = Options{.keepCopies = false};
        // TickedOption gives a reference into the options, so the assignment changes the model.
        TickedOption(model.options, tick) = true;
        for (Tick other : kTicks) {
            // Comparing every tick with every option catches two that are swapped, which a check
            // of the matching tick alone could miss.
            EXPECT_EQ(ViewOf(model).Item(other).checked, other == tick)
                << static_cast<int>(tick) << " " << static_cast<int>(other);
        }
    }
}

// The window follows the frame's state; a start asked to minimise it writes it there.
TEST(WindowViewTest, TheWindowStateIsTheFrames) {
    MainWindowModel model;
    for (WindowState state :
         {WindowState::Normal, WindowState::Minimized, WindowState::Maximized}) {
        // The same model is reused, so each state must replace the one before it.
        model.frame.windowState = state;
        EXPECT_EQ(ViewOf(model).windowState, state);
    }
}

}  // namespace
}  // namespace tolmi
