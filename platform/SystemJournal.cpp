/*
 * Turns the summary of a run into one journal entry, after checking that the journal's socket is
 * there. Failures come back as a note in the outcome.
 */
#include "platform/SystemJournal.h"

#include <sys/stat.h>
#include <systemd/sd-journal.h>

#include <string_view>

#include "platform/ErrorText.h"
#include "platform/PlatformTexts.h"
#include "platform/Text.h"

namespace tolmi {

namespace {

constexpr const char* kSocket = "/run/systemd/journal/socket";

// A journal field is one line of UTF-8: a line break would start a line of its own in
// every reader that prints the entry.
std::string OneLine(std::string_view cp932) {
    std::string utf8 = text::ToUtf8(cp932);
    for (char& c : utf8) {
        // Replaced byte for byte, so "\r\n" becomes two blanks; no byte of a longer UTF-8
        // character can equal either one.
        if (c == '\n' || c == '\r') c = ' ';
    }
    return utf8;
}

}  // namespace

bool SystemJournal::Available() {
    struct stat st {};
    return ::stat(kSocket, &st) == 0 && S_ISSOCK(st.st_mode);
}

JournalOutcome SystemJournal::Send(const JournalChanges& changes) const {
    JournalOutcome outcome;
    if (!Available()) {
        outcome.note = PT().journalMissing;
        return outcome;
    }
    const std::string field = OneLine(changes.field);
    const std::string run = OneLine(changes.run);
    const std::string message = OneLine(changes.message);
    // Each format string takes the argument after it, and nullptr ends the list. Texts go in
    // through %s, so a percent sign in them stays literal; priority 6 is the syslog level "info".
    const int r =
        sd_journal_send("MESSAGE_ID=%s", kMessageId, "MESSAGE=%s", message.c_str(), "PRIORITY=%i",
                        6, "TOLMI_FIELD=%s", field.c_str(), "TOLMI_ADDED=%zu", changes.added,
                        "TOLMI_DELETED=%zu", changes.deleted, "TOLMI_UPDATED=%zu", changes.updated,
                        "TOLMI_RUN=%s", run.c_str(), nullptr);
    if (r < 0) {
        // sd_journal_send returns a negative errno, hence the changed sign.
        outcome.note = PT().journalFailed + ErrorText(-r);
        return outcome;
    }
    outcome.sent = true;
    return outcome;
}

}  // namespace tolmi
