/*
 * Adds the kept-run entries to a menu and opens the windows behind them. The menu commands go
 * through run_, which runs a piece of work and then shows the model's view again. What is on show
 * lives in model_.shown.kept: ActionsOf and ShowRowChange read it, while ShowHistory may leave it
 * or put another run in its place. Captions start empty and come from Retranslate, and enabled
 * states come from Refresh, so both must be called before the entries are usable.
 */
#include "ui/KeptRunItems.h"

#include <QAction>
#include <QMenu>

#include "app/HistoryTexts.h"
#include "app/KeptRunCommands.h"
#include "app/ReportExport.h"
#include "platform/qt/QtText.h"
#include "store/ContentChange.h"
#include "ui/DiffWindows.h"
#include "ui/ExportFileDialog.h"
#include "ui/frmCompare.h"
#include "ui/frmDiff.h"
#include "ui/frmHistory.h"

namespace tolmi {

KeptRunItems::KeptRunItems(QMenu* menu, MainWindowModel& model, StoreServices& services,
                           QWidget* window, RunCommand run)
    : QObject(window), model_(model), services_(services), window_(window), run_(std::move(run)) {
    menu->addSeparator()->setObjectName(QStringLiteral("mnuSB7"));
    // The menu owns the actions, so the raw pointers kept here last only as long as the menu does.
    mnuHistory_ = menu->addAction(QString());
    mnuHistory_->setObjectName(QStringLiteral("mnuHistory"));
    mnuHistory_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
    mnuHistory_->setShortcutContext(Qt::WindowShortcut);
    mnuExport_ = menu->addAction(QString());
    mnuExport_->setObjectName(QStringLiteral("mnuExport"));
    mnuSystemHistory_ = menu->addAction(QString());
    mnuSystemHistory_->setObjectName(QStringLiteral("mnuSystemHistory"));
    connect(mnuHistory_, &QAction::triggered, this, [this] { ShowHistory(HistorySource::Own); });
    connect(mnuSystemHistory_, &QAction::triggered, this,
            [this] { ShowHistory(HistorySource::System); });
    connect(mnuExport_, &QAction::triggered, this, &KeptRunItems::ExportReport);
    // Whether the hook's store can be read is looked at whenever the menu opens.
    connect(menu, &QMenu::aboutToShow, this, [this] { run_([this] { LookAtSystemStore(model_); }); });
    // A first look now, so that the model has an answer before the menu has ever been opened. It
    // is called directly, so no refresh of the view follows from it.
    LookAtSystemStore(model_);
}

void KeptRunItems::Retranslate() {
    const HistoryTexts& t = HT();
    mnuHistory_->setText(FromCp932(t.mnuHistory));
    mnuExport_->setText(FromCp932(t.mnuExport));
    mnuSystemHistory_->setText(FromCp932(t.mnuSystemHistory));
}

void KeptRunItems::Refresh(const WindowView& view) {
    mnuHistory_->setEnabled(view.mnuHistory.enabled);
    mnuExport_->setEnabled(view.mnuExport.enabled);
    mnuSystemHistory_->setEnabled(view.mnuSystemHistory.enabled);
}

// Starts from a RowActions with nothing set and returns it unchanged when no kept run is shown,
// the row is out of range, or the row is neither an update nor a deletion.
RowActions KeptRunItems::ActionsOf(std::size_t row) const {
    RowActions can;
    const std::shared_ptr<const KeptRun>& kept = model_.shown.kept;
    if (!kept || row >= kept->opened.report.rows.size()) return can;
    const RowKind kind = kept->opened.report.rows[row].kind;
    if (kind != RowKind::Updated && kind != RowKind::Deleted) return can;
    // The copies may be fewer than the rows: with five rows and three copies, an updated row 3
    // offers no diff. ShowRowChange relies on this test before it indexes copies.
    can.showChange = row < kept->opened.copies.size();
    return can;
}

frmDiff* KeptRunItems::ShowRowChange(std::size_t row, DiffWindows& diffs) {
    if (!ActionsOf(row).showChange) return nullptr;
    // An open diff is found by row and generation together, so row 2 of an earlier list is not
    // taken for row 2 of the present one.
    const std::uint64_t generation = model_.session.rows.RowsGeneration();
    if (frmDiff* open = diffs.Raise(row, generation)) return open;
    // Holding its own share keeps the run alive while reportRow and before refer into it.
    std::shared_ptr<const KeptRun> kept = model_.shown.kept;
    const ReportRow& reportRow = kept->opened.report.rows[row];
    const StoredCopy& before = kept->opened.copies[row].before;

    ContentChange change;
    if (!before.has()) {
        change.status = ContentChange::Status::NoCopy;
        change.copy = before;
    } else {
        services_.pointer.SetHourglass(true);
        const RowContents contents = kept->Contents()(row);
        services_.pointer.SetHourglass(false);
        // A copy is recorded for the start, yet its bytes did not come back, so it is shown as
        // damaged rather than as never kept.
        if (!contents.before) {
            change.status = ContentChange::Status::CopyDamaged;
            change.copy = before;
            change.failure.status = FileStatus::Damaged;
        } else if (reportRow.kind == RowKind::Deleted) {
            // The start's text is compared with nothing, so all of it counts as removed. FromBytes
            // sets its own status, which is why FileMissing is written after it.
            change = ContentChange::FromBytes(before, *contents.before, "");
            change.status = ContentChange::Status::FileMissing;
        } else if (!contents.after) {
            // The run kept no copy of the file at its stop: no state to compare with.
            change.status = ContentChange::Status::NoCopy;
            change.copy = kept->opened.copies[row].after;
        } else {
            change = ContentChange::FromBytes(before, *contents.before, *contents.after);
        }
    }
    auto* diff = new frmDiff(reportRow.name, std::move(change), window_);
    // Qt deletes the window when it closes, so a caller must not delete it or use the returned
    // pointer after that.
    diff->setAttribute(Qt::WA_DeleteOnClose);
    // A kept run is read: the files now are not its files.
    diff->SetEditorEnabled(false);
    diff->SetUndoEnabled(false);
    // The names are passed as functions that read HT() at each call, so a later change of language
    // reaches them.
    diff->SetSideNames([] { return HT().sideStart; }, [] { return HT().sideStop; });
    diffs.Add(diff, row, generation);
    diff->show();
    return diff;
}

void KeptRunItems::ShowHistory(HistorySource source) {
    run_([&] {
        frmHistory dialog(source, model_, services_, window_);
        dialog.exec();
        // Deletions are dealt with before the chosen run is opened. kept refers to the model's own
        // pointer, so in the other order this test would look at the newly opened run. Numbers are
        // compared only when both runs belong to the own history, since the same number in the
        // system store is another run.
        const std::vector<std::uint32_t>& deleted = dialog.DeletedRuns();
        const std::shared_ptr<const KeptRun>& kept = model_.shown.kept;
        // A run deleted while it is shown takes its rows with it.
        if (kept && !kept->systemStore && source == HistorySource::Own &&
            std::find(deleted.begin(), deleted.end(), kept->opened.run.number) != deleted.end())
            LeaveKeptRun(model_);
        if (dialog.Chosen()) ShowHistoryRun(model_, services_, source, *dialog.Chosen());
    });
}

void KeptRunItems::ExportReport() {
    run_([&] {
        // The report is taken before the file dialog opens, so with nothing to export the user is
        // not asked for a name.
        std::optional<ShownReport> shown = ShownReportOf(model_, services_);
        if (!shown) return;
        std::optional<ExportChoice> choice =
            ChooseExportFile(window_, false, QStringLiteral("tolmi-report.html"));
        if (!choice) return;
        services_.pointer.SetHourglass(true);
        const std::string bytes = ReportExportBytes(choice->format, shown->report, shown->contents);
        services_.pointer.SetHourglass(false);
        ExportToFile(choice->hostPath, bytes, services_.messageBox);
    });
}

frmCompare* KeptRunItems::CompareNewestRuns() {
    std::shared_ptr<CompressedFiles> files;
    std::unique_ptr<RunHistory> history = HistoryFrom(HistorySource::Own, model_, services_, files);
    if (!history) return nullptr;
    std::vector<std::uint32_t> numbers;
    for (const HistoryRun& run : history->List().runs) {
        // Takes the first two undamaged runs and relies on the list coming newest first. With runs
        // 9, 8 (damaged) and 7, numbers becomes 9, 7, and Open below receives 7 and then 9, the
        // older run first.
        if (!run.damaged && numbers.size() < 2) numbers.push_back(run.number);
    }
    if (numbers.size() < 2) return nullptr;
    std::shared_ptr<const ComparedRuns> compared =
        ComparedRuns::Open(HistorySource::Own, model_, services_, numbers[1], numbers[0], nullptr);
    if (!compared || !frmCompare::Comparable(*compared, services_.messageBox)) return nullptr;
    auto* compare = new frmCompare(compared, model_, services_, window_);
    compare->setAttribute(Qt::WA_DeleteOnClose);
    compare->show();
    return compare;
}

}  // namespace tolmi
