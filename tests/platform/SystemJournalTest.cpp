// The journal entry of a stopped run, read back with journalctl where a journal runs.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <chrono>
#include <random>
#include <string>
#include <thread>

#include "platform/PlatformTexts.h"
#include "platform/SystemJournal.h"
#include "platform/Text.h"

namespace tolmi {
namespace {

TEST(SystemJournalTest, AStopIsOneEntryWithItsCounts) {
    JournalChanges changes;
    // In CP932 the second byte of 表 is 0x5C, the backslash byte, yet the field must come back from
    // the journal as the same UTF-8 text.
    changes.field = text::FromUtf8("/etc/**/*;/srv/表/*");
    changes.added = 3;
    changes.deleted = 1;
    changes.updated = 2;
    // The random number tells this entry from those that earlier runs left in the journal.
    changes.run = "/tmp/store " + std::to_string(std::random_device{}());
    changes.message = text::FromUtf8("tolmi: 6 件の変更\n(二行目)");

    // Send is called even with no journal, to check that it fails with the right note. GTEST_SKIP
    // then returns from the test.
    if (!SystemJournal::Available()) {
        const JournalOutcome skipped = SystemJournal().Send(changes);
        EXPECT_FALSE(skipped.sent);
        EXPECT_EQ(skipped.note, PT().journalMissing);
        GTEST_SKIP() << "no systemd journal runs here: the entry was not sent, and not read back";
    }
    if (QStandardPaths::findExecutable("journalctl").isEmpty())
        GTEST_SKIP() << "journalctl is not installed: the entry was not read back";
    const JournalOutcome sent = SystemJournal().Send(changes);
    ASSERT_TRUE(sent.sent) << text::ToUtf8(sent.note);

    // The journal takes its entries asynchronously; a moment may pass before one is read.
    QJsonObject entry;
    // Up to 50 tries with 100 ms after each empty one, so about five seconds besides journalctl's
    // own time. Output that does not parse leaves the entry empty as well and leads to another
    // try.
    for (int attempt = 0; attempt < 50 && entry.isEmpty(); ++attempt) {
        QProcess journalctl;
        // Matches on two different fields must both hold. The limit of one entry keeps the output
        // a single JSON object, which is all fromJson accepts.
        journalctl.start("journalctl", {"-o", "json", "--no-pager", "-n", "1",
                                        QString("MESSAGE_ID=") + SystemJournal::kMessageId,
                                        "TOLMI_RUN=" + QString::fromStdString(changes.run)});
        ASSERT_TRUE(journalctl.waitForFinished(10000));
        const QByteArray out = journalctl.readAllStandardOutput().trimmed();
        if (!out.isEmpty()) entry = QJsonDocument::fromJson(out).object();
        if (entry.isEmpty()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_FALSE(entry.isEmpty()) << "the entry never reached the journal";
    EXPECT_EQ(entry.value("MESSAGE_ID").toString(), SystemJournal::kMessageId);
    EXPECT_EQ(entry.value("TOLMI_FIELD").toString(), QString::fromUtf8("/etc/**/*;/srv/表/*"));
    // journalctl writes these values as JSON strings; toString on a JSON number would give an
    // empty text.
    EXPECT_EQ(entry.value("TOLMI_ADDED").toString(), "3");
    EXPECT_EQ(entry.value("TOLMI_DELETED").toString(), "1");
    EXPECT_EQ(entry.value("TOLMI_UPDATED").toString(), "2");
    // One line, whatever the message held.
    EXPECT_EQ(entry.value("MESSAGE").toString(), QString::fromUtf8("tolmi: 6 件の変更 (二行目)"));
}

}  // namespace
}  // namespace tolmi
