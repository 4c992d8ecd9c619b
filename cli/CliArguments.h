#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tolmi {

// The exit statuses of tolmi-cli beside the change mask (1 added, 2 deleted, 4 updated,
// 8 a start-up file differs), as scripts and the package manager's hook read them.
namespace cli_status {
inline constexpr int kUsage = 16;
inline constexpr int kNoRun = 17;  // no open run, or for start one is open already
inline constexpr int kIoError = 18;
inline constexpr int kOtherVersion = 19;
inline constexpr int kUnreadable = 20;
inline constexpr int kWindowOwned = 21;
inline constexpr int kNotComparable = 22;  // compare: the two runs watched other directories
}  // namespace cli_status

enum class CliCommand {
    Help, Version, Start, Stop, Status, Run, Ls, ShowLast, Diff, Undo, Runs, Show, Compare, Export
};
enum class ReportFormat { Text, Log, Json, Html, Diff };

// One command line of tolmi-cli, read but not yet done.
struct CliRequest {
    CliCommand command = CliCommand::Help;
    std::optional<std::string> store;  // --store DIR (host path, as given)
    std::optional<std::string> field;  // -p FIELD (UTF-8, as given)
    bool sysfiles = false;
    // start, run: who the run is recorded as opened by; the package manager's hook names
    // itself, so that its runs are told apart from a user's.
    bool byHook = false;
    ReportFormat format = ReportFormat::Text;
    bool log = false;
    bool journal = false;  // stop, run: one entry to the systemd journal
    // --settle: "wine" waits for the prefix's wineserver, a number waits that many seconds;
    // without it, a command named wine settles as "wine" and any other not at all.
    std::optional<std::string> settle;
    std::vector<std::string> program;  // run: the command after "--"
    std::string name;                  // diff, undo: the row's name (UTF-8)
    bool all = false;                  // undo --all
    // show, compare, export: the runs of the history named, "last" for the newest. show
    // last alone is the run store's last stopped run, as it always was.
    std::vector<std::string> runs;
};

struct CliParse {
    std::optional<CliRequest> request;
    std::string error;  // CP932: why the command line is not one, for standard error
};

// Reads the arguments after the program's name. Options may stand before or after the
// command; everything after "--" of run is the command, whatever it looks like.
CliParse ParseCliArguments(const std::vector<std::string>& args);

}  // namespace tolmi
