/*
 * Builds the text that names entries a snapshot could not read, cut to a limit, and shows it in a
 * box if there are some.
 */
#include "monitor/SkippedEntries.h"

#include "monitor/Texts.h"

namespace tolmi {

std::string Listed(const std::vector<std::string>& lines, std::size_t shown) {
    std::string text;
    for (std::size_t i = 0; i < lines.size() && i < shown; ++i) text += "\n" + lines[i];
    // With 12 lines and `shown` 10, ten are listed and the count says 2.
    if (lines.size() > shown) {
        text +=
            "\n" + T().skippedMore + std::to_string(lines.size() - shown) + T().skippedMoreSuffix;
    }
    return text;
}

std::string SkippedEntriesMessage(const std::vector<std::string>& skipped, std::size_t shown) {
    return T().skippedEntries + Listed(skipped, shown);
}

void ReportSkippedEntries(const Session& session, Services& services) {
    if (session.skipped.empty()) return;
    services.messageBox.Show(SkippedEntriesMessage(session.skipped), mb::kIconExclamation);
}

}  // namespace tolmi
