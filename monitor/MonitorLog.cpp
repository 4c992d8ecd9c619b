#include "monitor/MonitorLog.h"

#include "monitor/Texts.h"
#include "platform/MessageBox.h"
#include "platform/TimeText.h"

namespace tolmi {

namespace {

constexpr std::size_t kRuleWidth = 78;

// One entry: its time line, its pattern line, the lines `body` adds, its closing rule.
template <typename Body>
std::string EntryText(std::string_view startTime, std::string_view endTime,
                      std::string_view pattern, Body&& body) {
    std::string text;
    auto line = [&text](std::string_view s) { text.append(s).append("\r\n"); };
    text.append(startTime).append(JapaneseTexts().logWave);
    line(endTime);
    text.append(JapaneseTexts().logTarget);
    line(pattern);
    body(line);
    line(std::string(kRuleWidth, '-'));
    return text;
}

void Append(const Paths& paths, Services& services, const std::string& entry) {
    // The whole entry goes out in one locked write, so two copies stopping at the same
    // moment never mix their lines.
    std::string error;
    if (services.fs.AppendText(paths.logFilePath, entry, &error)) return;
    // Everything else of the stop is done by now and the report is still in the list;
    // the user only needs to learn that this entry is missing, and why.
    services.messageBox.Show(T().logFailed + "\n" + paths.logFilePath + "\n" + error,
                             mb::kOk + mb::kIconExclamation);
}

}  // namespace

std::string LogEntryText(std::string_view startTime, std::string_view stopTime,
                         std::string_view pattern, std::size_t rowCount,
                         const std::function<std::string(std::size_t)>& rowText) {
    return EntryText(startTime, stopTime, pattern, [&](auto& line) {
        if (rowCount == 0) {
            line(JapaneseTexts().logNoChange);
        } else {
            for (std::size_t i = 0; i < rowCount; ++i) line("  " + rowText(i));
        }
    });
}

std::string LogEntryText(const Session& session) {
    const StatusRows& rows = session.rows;
    return LogEntryText(session.startTime, session.stopTime, session.pattern, rows.size(),
                        [&rows](std::size_t i) { return rows.Text(i); });
}

std::string UnstoppedLogEntryText(const Session& session, const std::string& closeTime,
                                  const std::string& why) {
    // A line break of the box would end the log's line without its CR.
    std::string reason = why;
    for (char& c : reason) {
        if (c == '\n') c = ' ';
    }
    return EntryText(session.startTime, closeTime, session.pattern,
                     [&reason](auto& line) { line("  " + reason); });
}

void AppendLogEntry(const Session& session, const Paths& paths, Services& services) {
    Append(paths, services, LogEntryText(session));
}

void AppendUnstoppedLogEntry(const Session& session, const Paths& paths, Services& services,
                             const std::string& why) {
    Append(paths, services, UnstoppedLogEntryText(session, RunTimeText(services.clock.Now()), why));
}

}  // namespace tolmi
