#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "monitor/Snapshot.h"
#include "monitor/StatusRows.h"
#include "monitor/StoreLimits.h"
#include "monitor/SystemFileBackup.h"
#include "tree/TreeWalk.h"

namespace tolmi {

// The user's choices for the runs to come. The menus show them; the steps read them here,
// never from a menu.
struct Options {
    bool minimizeWhileRunning = false;  // 監視中はアイコン
    bool logAtStop = false;             // 中止時にログ出力
    bool keepCopies = true;             // 変更内容を保存
    bool compareContent = false;        // 内容も比較
    // レジストリも監視: a start also keeps the Wine prefix's three registry files, whatever
    // the pattern; on by default when the drives come from a Wine prefix.
    bool watchRegistry = false;
    // The backup of config.sys, autoexec.bat, win.ini and system.ini at a start, in the
    // order of `Paths::systemFiles`.
    std::array<bool, 4> backup{};
};

// Where the program's files and the system files lie, and the settings that stay as the
// load step found them.
struct Paths {
    int instanceCount = 1;  // this copy's number among the running ones
    std::string programDir;
    std::string settingsPath;
    std::string windowsDir;
    std::string bootRoot;
    std::string backupExtension;
    std::string logFileName;
    std::string logFilePath;
    std::string editorCommand;
    bool editorChanged = false;  // chosen by the user: written back at the close
    std::array<SystemFileBackup, 4> systemFiles;
    StoreLimits storeLimits;  // the store's switch is Options::keepCopies
    HistoryLimits historyLimits;
    // The two store switches as the settings file gave them, so that only a switch the user
    // changed is written back.
    bool keepCopiesAtLoad = true;
    bool compareContentAtLoad = false;
    bool watchRegistryAtLoad = false;
    // The Wine prefix the drives come from (host directory); empty when they come from none.
    std::string winePrefix;

    // Only the first copy touches the system files and the run store.
    bool FirstCopy() const { return instanceCount == 1; }
};

// What stands in the place of the list: no file matched, or the stop found no change.
enum class Notice { None, NoFiles, NoChanges };

// What a long press is doing, shown over the list while it lasts.
enum class Progress { None, Reading, Saving, Flushing };

// Which program opens a run and keeps it: the window, the command line, or the package
// manager's hook (through the command line).
enum class RunOwner { Window, CommandLine, Hook };

// What the run store holds of the session's run, as the store's steps leave it.
struct RunKeeping {
    // The store holds the run of `Session::start` (from its start or its resume on); false
    // before the first start, in later copies, and once the store was given up.
    bool holdsRun = false;
    // That run's manifest reached the disk, so the run survives the end of the program.
    bool runSaved = false;
    // The program ends with the run left open (監視を保留して終了).
    bool suspending = false;
    // This copy works without the run store, as later copies do: a live copy owns it, or it
    // holds an open run of a directory this copy's drives do not lead to.
    bool withheld = false;
    // The front end this session's runs are kept for.
    RunOwner owner = RunOwner::Window;
    // Withheld because the store holds an open run of the command line that the window
    // did not take over: a press of the button asks again.
    bool leftToCommandLine = false;
    // The files of the held run that have no copy because each is over the per-file limit.
    std::size_t overFileLimit = 0;
    // For the history: the program run inside the run (UTF-8 words), when known, and
    // whether the run is a calibration; set by whoever starts such a run.
    std::vector<std::string> commandLine{};
    bool calibration = false;
    // The number the history gave the run at its stop; 0 when it is not in the history.
    std::uint32_t historyNumber = 0;
};

// What the last run found of the Wine prefix's registry files (レジストリも監視), kept
// beside the pattern's own files.
struct RegistryWatch {
    bool kept = false;          // the start kept copies of them
    bool compared = false;      // the stop compared them
    std::size_t changedKeys = 0;  // keys added, removed or with a value changed
    std::size_t problems = 0;   // files that could not be compared (unreadable, not Wine's)
};

// The monitoring session: the run under way or the last one, and what it found. It holds
// no caption and no enabled state; a window derives its look from it.
struct Session {
    bool idle = true;
    bool busy = false;     // a start or stop is under way
    bool closing = false;  // the program ends: the stop asks nothing about start-up files
    bool closed = false;   // the closing step has run; nothing may start afterwards
    std::string pattern;   // trimmed and lower-cased, as the snapshots read it
    std::string dirPart;   // the pattern up to where the search splits it; a tree's directory part
    bool tree = false;     // the pattern names a whole tree
    // What the excludes took out of the last tree walk, with the rule that did.
    std::vector<ExcludedEntry> excluded;
    // CP932: the exclude rules of the last tree walk as they are written, sorted: the
    // exclude list a kept run records.
    std::vector<std::string> excludes;
    // The rows (ascending) of Wine registry files that changed only where Wine rewrites
    // them on every start: a tag the window shows beside the row, never part of its text.
    std::vector<std::size_t> wineStampRows;
    Snapshot working;
    Snapshot start;
    std::string startTime;
    std::string stopTime;              // empty until the first stop
    // The same two moments in full, seconds since the epoch, for what is kept and exported
    // beyond the texts; 0 until set.
    std::int64_t startSeconds = 0;
    std::int64_t stopSeconds = 0;
    std::vector<std::string> skipped;  // what the last snapshot could not read
    Notice notice = Notice::None;
    Progress progress = Progress::None;
    std::size_t filesRead = 0;  // while reading
    StatusRows rows;
    // The stamp of each start-up file's backup made at this run's start, in the order of
    // `Paths::systemFiles`; empty when none was made.
    std::array<std::string, 4> backupStamps;
    RunKeeping store;
    RegistryWatch registry;
};

}  // namespace tolmi
