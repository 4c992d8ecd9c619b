/*
 * Runs one monitoring cycle against a temporary disk: a start records two files, a stop reports
 * what changed, and an undo puts one file back. Session carries the state from call to call, so
 * the order matters: the undo works on row 0 of the list the stop left.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/MonitoringRun.h"
#include "monitor/Session.h"
#include "monitor/Texts.h"
#include "platform/FileSystem.h"
#include "platform/HostCompressedFiles.h"
#include "platform/Profile.h"
#include "platform/scripted/Scripted.h"
#include "store/RunStore.h"
#include "store/RunUndo.h"
#include "store/StoreServices.h"
#include "tests/TempDir.h"
#include "tests/TestMachine.h"

namespace tolmi {
namespace {

using testing::LocalTime;
using testing::TempDir;

const std::int64_t kOld = LocalTime(1995, 7, 14, 9, 5, 7);
// The stop's rows show this time as 95/07/15 18:30:00.
const std::int64_t kNew = LocalTime(1995, 7, 15, 18, 30, 0);

// A whole run on the session alone, as a front end without a window drives it: no window
// model, no view, no widget state anywhere.
TEST(SessionRunTest, AStartAStopAndAnUndoNeedNoWindow) {
    TempDir tmp;
    testing::Machine m(tmp.Drives(), tmp.Dir("c/TOLMI"));
    m.clock.now = LocalTime(2024, 3, 1, 14, 2, 0);
    auto win = [&](const std::string& name, const std::string& bytes, std::int64_t time) {
        const std::string path = tmp.File("c/WINDOWS/" + name, bytes);
        // The time is set after the write, since writing stamps the file with the current time.
        TempDir::SetTime(path, time);
        return path;
    };
    const std::string winIni = win("WIN.INI", "[windows]\r\nload=\r\n", kOld);
    win("SYSTEM.INI", "[boot]\r\n", kOld);

    Session session;
    Options options;
    Paths paths;
    // Capitals and trailing blanks are passed on purpose: the session must hold the pattern
    // trimmed and in lower case.
    ToggleMonitoring(session, options, paths, "C:\\WINDOWS\\*.INI  ", m.services);
    ASSERT_FALSE(session.idle);
    EXPECT_EQ(session.pattern, "c:\\windows\\*.ini");
    EXPECT_EQ(session.rows.size(), 2u);
    EXPECT_TRUE(session.store.holdsRun && session.store.runSaved);

    win("WIN.INI", "[windows]\r\nload=setup.exe\r\n", kNew);
    win("NEW.INI", "n\r\n", kNew);
    // The same call now stops, because the session is no longer idle. SYSTEM.INI is untouched and
    // gets no row.
    ToggleMonitoring(session, options, paths, "C:\\WINDOWS\\*.INI", m.services);
    ASSERT_TRUE(session.idle);
    EXPECT_EQ(session.notice, Notice::None);
    EXPECT_EQ(session.rows.Texts(),
              (std::vector<std::string>{T().kindUpdated + "\twin.ini\t95/07/15 18:30:00",
                                        T().kindAdded + "\tnew.ini\t95/07/15 18:30:00"}));
    EXPECT_TRUE(m.box.shown.empty());

    m.box.answers = {mb::kIdOk};
    ASSERT_TRUE(ActionsOf(session, paths, m.services, 0).undo);
    EXPECT_TRUE(UndoRow(session, paths, m.services, 0));
    // Undo must restore both the bytes and the old file time, and mark row 0 alone.
    EXPECT_EQ(TempDir::Read(winIni), "[windows]\r\nload=\r\n");
    EXPECT_EQ(FileSystem::HostFileTime(winIni), kOld);
    EXPECT_TRUE(session.rows.Marked(0));
    EXPECT_FALSE(session.rows.Marked(1));
}

}  // namespace
}  // namespace tolmi
