/*
 * Turns the words of a command line into one CliRequest, or into an error text without a request.
 * A single pass from left to right finds the command, stores option values and collects the
 * remaining words; the format and the number of words are checked only after it, once the command
 * is certain. An option that belongs to a command must follow it, because the pass looks up the
 * command found so far. The first error met ends the parse.
 */
#include "cli/CliArguments.h"

#include <cstdlib>

#include "cli/CliTexts.h"
#include "platform/Text.h"

namespace tolmi {

namespace {

// The empty request marks the failure. The two parts are joined with nothing between them, so any
// separator has to be in the text passed as why.
CliParse Fail(const std::string& why, const std::string& what = {}) {
    return CliParse{std::nullopt, why + text::FromUtf8(what)};
}

// An option unknown everywhere and one given to the wrong command both yield false, and so the
// same error. An option added here also needs a branch in ParseCliArguments, or it is accepted and
// ignored.
bool Takes(CliCommand c, const std::string& option) {
    using C = CliCommand;
    if (option == "-p") return c == C::Start || c == C::Run || c == C::Ls;
    if (option == "--sysfiles" || option == "--owner") return c == C::Start || c == C::Run;
    if (option == "--format")
        return c == C::Stop || c == C::Run || c == C::ShowLast || c == C::Runs || c == C::Show ||
               c == C::Compare || c == C::Export;
    if (option == "--log" || option == "--journal") return c == C::Stop || c == C::Run;
    if (option == "--settle") return c == C::Run;
    if (option == "--all") return c == C::Undo;
    return false;
}

// Accepts "wine" or one to six digits, so 0 to 999999; signs, spaces and units are refused.
bool ValidSettle(const std::string& v) {
    if (v == "wine") return true;
    if (v.empty() || v.size() > 6) return false;
    for (char c : v)
        if (c < '0' || c > '9') return false;
    return true;
}

// A run of the history as a command names it: its number, or "last".
bool ValidRun(const std::string& w) {
    // Nine digits at most keep the value below 2^32, and the digit check comes before std::stoul,
    // so that call cannot throw. "0" and "000" are refused, "007" passes.
    if (w == "last") return true;
    if (w.empty() || w.size() > 9) return false;
    for (char c : w)
        if (c < '0' || c > '9') return false;
    return std::stoul(w) != 0;
}

}  // namespace

// args must not include the program's own name: the first word that is not an option is taken as
// the command.
CliParse ParseCliArguments(const std::vector<std::string>& args) {
    CliRequest r;
    std::optional<CliCommand> command;
    std::vector<std::string> words;  // the command's own words (show's "last", a row's name)
    bool dashes = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Must come before the option checks, so that the started program keeps its own options:
        // "run -- ls --help" gives the program "ls" and "--help". After any other command "--" is
        // an unknown option.
        if (command == CliCommand::Run && a == "--") {
            r.program.assign(args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
            dashes = true;
            break;
        }
        // Drops what was gathered so far, but an error further left still wins: "bogus --help"
        // fails on "bogus".
        if (a == "--help" || a == "-h" || a == "--version") {
            CliRequest only;
            only.command = a == "--version" ? CliCommand::Version : CliCommand::Help;
            return CliParse{only, {}};
        }
        // Advances i so that the loop skips the value. The next word is taken even if it starts
        // with a dash: "-p --all" makes "--all" the pattern.
        auto value = [&](std::string& into) {
            if (i + 1 >= args.size()) return false;
            into = args[++i];
            return true;
        };
        // Handled before the command is looked up, so it may stand on either side of the command.
        if (a == "--store") {
            std::string dir;
            if (!value(dir) || dir.empty()) return Fail(CT().missingValue, a);
            r.store = dir;
            continue;
        }
        // A lone "-" and an empty word count as ordinary words, not as options.
        if (!a.empty() && a[0] == '-' && a != "-") {
            if (!command || !Takes(*command, a)) return Fail(CT().unknownOption, a);
            std::string v;
            if (a == "-p") {
                if (!value(v)) return Fail(CT().missingValue, a);
                r.field = v;
            } else if (a == "--sysfiles") {
                r.sysfiles = true;
            } else if (a == "--owner") {
                if (!value(v)) return Fail(CT().missingValue, a);
                if (v != "cli" && v != "hook") return Fail(CT().badValue, a + " " + v);
                r.byHook = v == "hook";
            } else if (a == "--log") {
                r.log = true;
            } else if (a == "--journal") {
                r.journal = true;
            } else if (a == "--all") {
                r.all = true;
            } else if (a == "--format") {
                if (!value(v)) return Fail(CT().missingValue, a);
                if (v == "text") r.format = ReportFormat::Text;
                else if (v == "log") r.format = ReportFormat::Log;
                else if (v == "json") r.format = ReportFormat::Json;
                else if (v == "html") r.format = ReportFormat::Html;
                else if (v == "diff") r.format = ReportFormat::Diff;
                else return Fail(CT().badValue, a + " " + v);
            } else if (a == "--settle") {
                if (!value(v)) return Fail(CT().missingValue, a);
                if (!ValidSettle(v)) return Fail(CT().badValue, a + " " + v);
                r.settle = v;
            }
            continue;
        }
        if (!command) {
            static const std::pair<const char*, CliCommand> kCommands[] = {
                {"start", CliCommand::Start}, {"stop", CliCommand::Stop},
                {"status", CliCommand::Status}, {"run", CliCommand::Run},
                {"ls", CliCommand::Ls},       {"show", CliCommand::ShowLast},
                {"diff", CliCommand::Diff},   {"undo", CliCommand::Undo},
                {"runs", CliCommand::Runs},   {"compare", CliCommand::Compare},
                {"export", CliCommand::Export},
            };
            for (const auto& [word, c] : kCommands)
                if (a == word) command = c;
            if (!command) return Fail(CT().unknownCommand, a);
            continue;
        }
        words.push_back(a);
    }
    if (!command) return Fail(CT().missingCommand);
    r.command = *command;
    // Each command takes the formats it can write.
    const ReportFormat f = r.format;
    // Runs for commands without --format too, on the default format. It precedes the change from
    // ShowLast to Show below, so both forms of show accept the same formats.
    const bool formatOk =
        r.command == CliCommand::Runs      ? f == ReportFormat::Text || f == ReportFormat::Json
        : r.command == CliCommand::Compare ? f == ReportFormat::Text || f == ReportFormat::Json ||
                                                 f == ReportFormat::Html
        : r.command == CliCommand::Export  ? f != ReportFormat::Log
                                           : f == ReportFormat::Text || f == ReportFormat::Log ||
                                                 f == ReportFormat::Json;
    if (!formatOk) return Fail(CT().badValue, "--format");
    switch (r.command) {
        case CliCommand::Run:
            if (!dashes) return Fail(CT().missingDashes);
            if (r.program.empty()) return Fail(CT().missingProgram);
            if (!words.empty()) return Fail(CT().extraArgument, words.front());
            break;
        case CliCommand::ShowLast:
            // With a count other than 1 and words not empty there are at least two, so words[1]
            // exists.
            if (words.size() != 1) return Fail(words.empty() ? CT().missingValue : CT().extraArgument,
                                               words.empty() ? "show" : words[1]);
            if (!ValidRun(words[0])) return Fail(CT().badValue, words[0]);
            // show last keeps what it always printed; any other run is the history's.
            if (words[0] != "last") r.command = CliCommand::Show;
            r.runs = words;
            break;
        case CliCommand::Compare:
        case CliCommand::Export: {
            const std::size_t wanted = r.command == CliCommand::Compare ? 2 : 1;
            // The error names the first word too many: "compare 3 4 5" reports 5.
            if (words.size() != wanted)
                return Fail(words.size() < wanted ? CT().missingValue : CT().extraArgument,
                            words.size() < wanted ? (r.command == CliCommand::Compare ? "compare" : "export")
                                                  : words[wanted]);
            for (const std::string& w : words)
                if (!ValidRun(w)) return Fail(CT().badValue, w);
            r.runs = words;
            break;
        }
        case CliCommand::Diff:
            if (words.size() != 1) return Fail(words.empty() ? CT().missingValue : CT().extraArgument,
                                               words.empty() ? "diff" : words[1]);
            r.name = words[0];
            break;
        case CliCommand::Undo:
            // --all and a name exclude each other: "undo --all a" reports "a", and plain "undo"
            // reports a missing value.
            if (r.all ? !words.empty() : words.size() != 1)
                return Fail(words.empty() ? CT().missingValue : CT().extraArgument,
                            words.empty() ? "undo" : words.back());
            if (!r.all) r.name = words[0];
            break;
        default:
            if (!words.empty()) return Fail(CT().extraArgument, words.front());
    }
    return CliParse{r, {}};
}

}  // namespace tolmi
