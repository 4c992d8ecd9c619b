/*
 * Shows the kept runs of one history in a tree and carries out what the user asks of a selected
 * run. Reload is the centre: it reads the list into index_, rebuilds the rows and sets the hint
 * and buttons, and the changing actions end in it, so the window shows what the history holds and
 * not what was asked for. A row carries just its run's number, and the selection helpers turn rows
 * back into pointers into index_, which hold only until the next Reload. Opening a run merely
 * records its number and closes the dialog; the caller reads it afterwards.
 */
#include "ui/frmHistory.h"

#include <QDateTime>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "app/HistoryTexts.h"
#include "platform/Text.h"
#include "platform/qt/QtText.h"
#include "platform/qt/QtWindowLook.h"
#include "store/StoreMessages.h"
#include "ui/frmCompare.h"

namespace tolmi {

namespace {

// The run's number is kept under this role in the Start column. Rows are matched to runs by it and
// not by position or pointer, since each Reload replaces the index.
constexpr int kNumberRole = Qt::UserRole;

// The way back from FromCp932, through UTF-8: a note typed here can be compared with the stored
// one and written in the same encoding.
std::string Cp932(const QString& s) {
    return text::FromUtf8(s.toStdString());
}

// A moment in full, the year too: a history spans more than a year.
QString Moment(std::int64_t seconds, const std::string& text) {
    // Zero seconds means there is no moment to format, so the text kept with the run is shown as
    // it stands. Any other value is shown in local time.
    if (seconds == 0) return FromCp932(text);
    return QDateTime::fromSecsSinceEpoch(seconds).toString(QStringLiteral("yyyy/MM/dd HH:mm"));
}

// The caption is left empty because Retranslate sets it. Without setAutoDefault(false) a button in
// a dialog would take Enter whenever it had the focus, ahead of the default button.
QPushButton* Button(QWidget* parent, const char* name) {
    auto* button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    return button;
}

}  // namespace

frmHistory::frmHistory(HistorySource source, MainWindowModel& model, StoreServices& services,
                       QWidget* parent)
    : QDialog(parent), source_(source), model_(model), services_(services) {
    setObjectName(QStringLiteral("frmHistory"));
    setFont(ProgramFont());
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    // history_ can come back null, so everything that uses it checks first. files_ is declared
    // before history_ and is therefore released after it.
    history_ = HistoryFrom(source, model, services, files_);

    lblHint_ = new QLabel(this);
    lblHint_->setObjectName(QStringLiteral("lblHint"));
    lblHint_->setWordWrap(true);
    lstRuns_ = new QTreeWidget(this);
    lstRuns_->setObjectName(QStringLiteral("lstRuns"));
    lstRuns_->setColumnCount(ColumnCount);
    lstRuns_->setRootIsDecorated(false);
    lstRuns_->setUniformRowHeights(true);
    lstRuns_->setAllColumnsShowFocus(true);
    lstRuns_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // These triggers only have an effect on rows that Reload marks as editable; damaged rows never
    // are.
    lstRuns_->setEditTriggers(ReadOnly() ? QAbstractItemView::NoEditTriggers
                                         : QAbstractItemView::DoubleClicked |
                                               QAbstractItemView::EditKeyPressed);
    lstRuns_->header()->setStretchLastSection(true);

    cmdOpen_ = Button(this, "cmdOpen");
    cmdCompare_ = Button(this, "cmdCompare");
    cmdDelete_ = Button(this, "cmdDelete");
    cmdCopy_ = Button(this, "cmdCopy");
    cmdPin_ = Button(this, "cmdPin");
    cmdNote_ = Button(this, "cmdNote");
    cmdClose_ = Button(this, "cmdClose");
    cmdOpen_->setDefault(true);
    // The hook's history is only ever read.
    cmdDelete_->setVisible(!ReadOnly());
    cmdPin_->setVisible(!ReadOnly());
    cmdNote_->setVisible(!ReadOnly());

    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {cmdOpen_, cmdCompare_, cmdCopy_, cmdPin_, cmdNote_, cmdDelete_})
        buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(cmdClose_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblHint_);
    layout->addWidget(lstRuns_, 1);
    layout->addLayout(buttons);

    connect(lstRuns_, &QTreeWidget::itemSelectionChanged, this, &frmHistory::UpdateButtons);
    connect(lstRuns_, &QTreeWidget::itemChanged, this, &frmHistory::ItemChanged);
    connect(lstRuns_, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem*, int column) {
        if (column != Note || ReadOnly()) Open();
    });
    connect(cmdOpen_, &QPushButton::clicked, this, &frmHistory::Open);
    connect(cmdCompare_, &QPushButton::clicked, this, &frmHistory::Compare);
    connect(cmdDelete_, &QPushButton::clicked, this, &frmHistory::DeleteRun);
    connect(cmdCopy_, &QPushButton::clicked, this, &frmHistory::CopyReport);
    connect(cmdPin_, &QPushButton::clicked, this, &frmHistory::TogglePin);
    connect(cmdNote_, &QPushButton::clicked, this, &frmHistory::EditNote);
    connect(cmdClose_, &QPushButton::clicked, this, &QDialog::reject);

    // Captions go first, because Reload fits the column widths to their contents and the header
    // counts towards that width. Both need the widgets made above.
    Retranslate();
    Reload();
    resize(860, 420);
}

frmHistory::~frmHistory() = default;

// Sets the fixed captions only. The header labels must follow the order of the Column enum, one
// for each column up to Note. The rows and the hint also hold translated text, but Reload writes
// those.
void frmHistory::Retranslate() {
    const HistoryTexts& t = HT();
    setWindowTitle(FromCp932(ReadOnly() ? t.systemHistoryTitle : t.historyTitle));
    lstRuns_->setHeaderLabels({FromCp932(t.colStart), FromCp932(t.colStop), FromCp932(t.colField),
                               FromCp932(t.colAdded), FromCp932(t.colDeleted),
                               FromCp932(t.colUpdated), FromCp932(t.colPinned),
                               FromCp932(t.colNote)});
    cmdOpen_->setText(FromCp932(t.cmdOpen));
    cmdCompare_->setText(FromCp932(t.cmdCompare));
    cmdDelete_->setText(FromCp932(t.cmdDeleteRun));
    cmdCopy_->setText(FromCp932(t.cmdCopyReport));
    cmdPin_->setText(FromCp932(t.cmdPin));
    cmdNote_->setText(FromCp932(t.cmdNote));
    cmdClose_->setText(FromCp932(t.cmdCloseWindow));
}

void frmHistory::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        Retranslate();
        // The damaged-run texts, the pin mark and the hint are in the language shown, so the rows
        // are rebuilt too. This can happen while a message or dialog opened from here is up, which
        // is why code that waits on one must not use pointers into index_ afterwards.
        Reload();
    }
}

void frmHistory::Reload() {
    const HistoryTexts& t = HT();
    std::vector<std::uint32_t> selected;
    // Numbers are copied out before index_ is replaced on the next line; the run pointers would
    // dangle after that. On the first call the tree is empty and so is this list.
    for (const HistoryRun* run : SelectedRuns()) selected.push_back(run->number);
    index_ = history_ ? history_->List() : HistoryIndex{};
    // While this is set ItemChanged returns at once, so that filling in the rows is not taken for
    // an edit by the user and written back to the history.
    filling_ = true;
    lstRuns_->clear();
    QList<QTreeWidgetItem*> items;
    items.reserve(static_cast<qsizetype>(index_.runs.size()));
    for (const HistoryRun& run : index_.runs) {
        auto* item = new QTreeWidgetItem;
        item->setData(Start, kNumberRole, run.number);
        Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        // A damaged run gives the reason in the Start column and its number in the Stop column, in
        // place of times that cannot be relied on. It stays selectable, so that it can be deleted,
        // but gets no check box and no editing.
        if (run.damaged) {
            const QString why = FromCp932(t.damagedRun + store_messages::HistoryRunProblem(run));
            item->setText(Start, why);
            item->setToolTip(Start, why);
            item->setText(Stop, QString::number(run.number));
            for (int c = 0; c < ColumnCount; ++c)
                item->setForeground(c, palette().brush(QPalette::Disabled, QPalette::Text));
        } else {
            item->setText(Start, Moment(run.startSeconds, run.startTime));
            item->setText(Stop, Moment(run.stopSeconds, run.stopTime));
            item->setText(Field, FromCp932(run.field));
            item->setToolTip(Field, FromCp932(run.field));
            item->setText(Added, QString::number(run.added));
            item->setText(Deleted, QString::number(run.deleted));
            item->setText(Updated, QString::number(run.updated));
            for (int c : {Added, Deleted, Updated}) item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
            item->setText(Note, FromCp932(run.note));
            // A read-only history shows a plain mark, since a check box would invite a change that
            // ItemChanged ignores.
            if (ReadOnly()) {
                item->setText(Pinned, run.pinned ? FromCp932(t.pinnedMark) : QString());
            } else {
                flags |= Qt::ItemIsUserCheckable | Qt::ItemIsEditable;
                item->setCheckState(Pinned, run.pinned ? Qt::Checked : Qt::Unchecked);
            }
        }
        item->setFlags(flags);
        items.push_back(item);
    }
    lstRuns_->addTopLevelItems(items);
    // Selection works only once the items are in the tree, so this follows addTopLevelItems. A run
    // that has gone meanwhile simply finds no match.
    for (QTreeWidgetItem* item : items) {
        if (std::find(selected.begin(), selected.end(), item->data(Start, kNumberRole).toUInt()) !=
            selected.end())
            item->setSelected(true);
    }
    // On the first fill, or when the selected run was deleted, the top row is taken, so that the
    // buttons have something to act on.
    if (!items.isEmpty() && lstRuns_->selectedItems().isEmpty()) {
        lstRuns_->setCurrentItem(items.front());
    }
    // Note is left out: as the last section it stretches over the remaining width.
    for (int c = Start; c < Note; ++c) lstRuns_->resizeColumnToContents(c);
    filling_ = false;

    std::string hint;
    // A failure is tested before emptiness, so that a history that could not be read is not
    // reported as one without runs.
    if (!index_.failure.ok()) {
        hint = t.historyUnreadable + store_messages::Outcome(index_.failure);
    } else if (!history_) {
        hint = t.historyUnreadable;
    } else if (index_.runs.empty()) {
        hint = t.historyEmpty;
    } else {
        hint = t.historyCount + std::to_string(index_.runs.size());
    }
    if (ReadOnly()) hint = t.systemStoreHint + "  " + hint;
    lblHint_->setText(FromCp932(hint));
    // Called directly as well as through the selection signal, because an empty list or an
    // unchanged selection may raise none.
    UpdateButtons();
}

// Returns nullptr when the row's number is not in index_, as can happen for a signal raised
// between the replacing of index_ and the clearing of the old rows.
const HistoryRun* frmHistory::RunOf(const QTreeWidgetItem* item) const {
    const std::uint32_t number = item->data(Start, kNumberRole).toUInt();
    for (const HistoryRun& run : index_.runs) {
        if (run.number == number) return &run;
    }
    return nullptr;
}

std::vector<const HistoryRun*> frmHistory::SelectedRuns() const {
    std::vector<const HistoryRun*> runs;
    for (const QTreeWidgetItem* item : lstRuns_->selectedItems()) {
        if (const HistoryRun* run = RunOf(item)) runs.push_back(run);
    }
    // The tree gives the selection in no useful order. Sorted by number, runs 7 and 4 come out as
    // 4 and 7 whichever was clicked first, and Compare relies on this for its two sides.
    std::sort(runs.begin(), runs.end(),
              [](const HistoryRun* x, const HistoryRun* y) { return x->number < y->number; });
    return runs;
}

std::vector<const HistoryRun*> frmHistory::SelectedWholeRuns() const {
    std::vector<const HistoryRun*> runs = SelectedRuns();
    std::erase_if(runs, [](const HistoryRun* run) { return run->damaged; });
    return runs;
}

// Both counts are tested because a damaged run counts in `selected` but not in `whole`. With one
// readable and one damaged run selected they are 2 and 1, so Open, Copy, Pin and Note stay
// disabled instead of silently acting on the readable one.
void frmHistory::UpdateButtons() {
    const HistoryTexts& t = HT();
    const std::size_t selected = SelectedRuns().size();
    const std::size_t whole = SelectedWholeRuns().size();
    const Session& session = model_.session;
    const bool idle = session.idle && !session.busy;
    cmdOpen_->setEnabled(whole == 1 && selected == 1 && idle);
    cmdOpen_->setToolTip(idle ? QString() : FromCp932(t.openWhileRunning));
    cmdCompare_->setEnabled(whole == 2 && selected == 2);
    cmdCompare_->setToolTip(FromCp932(t.compareNeedsTwo));
    cmdCopy_->setEnabled(whole == 1 && selected == 1);
    cmdPin_->setEnabled(!ReadOnly() && whole == 1 && selected == 1);
    cmdNote_->setEnabled(!ReadOnly() && whole == 1 && selected == 1);
    // A damaged run can only be deleted.
    cmdDelete_->setEnabled(!ReadOnly() && selected == 1);
}

// Tells the user of a failed write and passes the success on, so that a caller such as DeleteRun
// can act on it. An outcome that is ok shows nothing.
bool frmHistory::Say(const FileOutcome& outcome) {
    if (outcome.ok()) return true;
    services_.messageBox.Show(HT().historyWriteFailed + store_messages::Outcome(outcome),
                              mb::kOk + mb::kIconExclamation, HT().historyTitle);
    return false;
}

// Handles a pin ticked or a note typed in the row itself. A value equal to the one in index_ is
// not written, and changes in other columns are dropped.
void frmHistory::ItemChanged(QTreeWidgetItem* item, int column) {
    if (filling_ || ReadOnly() || !history_) return;
    const HistoryRun* run = RunOf(item);
    if (run == nullptr || run->damaged) return;
    const std::uint32_t number = run->number;
    if (column == Pinned) {
        const bool pinned = item->checkState(Pinned) == Qt::Checked;
        if (pinned == run->pinned) return;
        Say(history_->SetPinned(number, pinned));
    } else if (column == Note) {
        const std::string note = Cp932(item->text(Note));
        if (note == run->note) return;
        Say(history_->SetNote(number, note));
    } else {
        return;
    }
    // Shown as the history now holds it (also when the write was refused). Later, since the
    // item that changed must outlive its signal.
    QMetaObject::invokeMethod(this, &frmHistory::Reload, Qt::QueuedConnection);
}

void frmHistory::Open() {
    // Activating a row leads here too, without passing the button, so the button's state stands in
    // for the conditions in UpdateButtons. When it is enabled exactly one readable run is
    // selected, and front() has an element.
    if (!cmdOpen_->isEnabled()) return;
    chosen_ = SelectedWholeRuns().front()->number;
    accept();
}

void frmHistory::Compare() {
    const std::vector<const HistoryRun*> runs = SelectedWholeRuns();
    if (runs.size() != 2) return;
    std::string why;
    // The run with the lower number is passed first. On failure `why` goes into the message and
    // the list is read again, in case the run now shows as damaged.
    std::shared_ptr<const ComparedRuns> compared =
        ComparedRuns::Open(source_, model_, services_, runs[0]->number, runs[1]->number, &why);
    if (!compared) {
        services_.messageBox.Show(HT().runDamaged + "\n" + why, mb::kOk + mb::kIconExclamation,
                                  HT().compareTitle);
        Reload();
        return;
    }
    if (!frmCompare::Comparable(*compared, services_.messageBox)) return;
    frmCompare compare(compared, model_, services_, this);
    compare.exec();
}

void frmHistory::DeleteRun() {
    // SelectedRuns and not SelectedWholeRuns, since a damaged run may be deleted as well.
    const std::vector<const HistoryRun*> runs = SelectedRuns();
    if (runs.size() != 1 || ReadOnly() || !history_) return;
    // A copy, because a language change while the question is shown would refill index_ and leave
    // the pointer dangling.
    const HistoryRun run = *runs.front();
    const HistoryTexts& t = HT();
    const std::string which = run.damaged ? t.damagedRun + store_messages::HistoryRunProblem(run)
                                          : run.startTime + "  " + run.field;
    if (services_.messageBox.Show(t.deleteRunQuestion + "\n" + which,
                                  mb::kYesNo + mb::kIconQuestion + mb::kDefaultButton2,
                                  t.deleteRunTitle) != mb::kIdYes)
        return;
    // Only a delete that succeeded is recorded for DeletedRuns; the list is read again either way.
    if (Say(history_->Delete(run.number))) deleted_.push_back(run.number);
    Reload();
}

void frmHistory::CopyReport() {
    const std::vector<const HistoryRun*> runs = SelectedWholeRuns();
    if (runs.size() != 1 || !history_) return;
    // The report is read from the history at this point, so a run that was listed as whole can
    // still fail here. The clipboard is then left as it was.
    const HistoryOpen opened = history_->Open(runs.front()->number);
    if (!opened.ok()) {
        services_.messageBox.Show(HT().runDamaged + "\n" + store_messages::HistoryRunProblem(opened.run),
                                  mb::kOk + mb::kIconExclamation, HT().historyTitle);
        Reload();
        return;
    }
    // As the main window copies its report: every row followed by CR LF.
    std::string text;
    for (const ReportRow& row : opened.report.rows) text += row.text + "\r\n";
    services_.clipboard.SetText(text);
}

void frmHistory::TogglePin() {
    const std::vector<const HistoryRun*> runs = SelectedWholeRuns();
    if (runs.size() != 1 || ReadOnly() || !history_) return;
    // The new state is the opposite of the one in index_. Reload can run directly here, unlike in
    // ItemChanged, because the signal being handled is the button's and not that of a row about to
    // be destroyed.
    Say(history_->SetPinned(runs.front()->number, !runs.front()->pinned));
    Reload();
}

void frmHistory::EditNote() {
    const std::vector<const HistoryRun*> runs = SelectedWholeRuns();
    if (runs.size() != 1 || ReadOnly() || !history_) return;
    // Taken before the dialog runs its event loop, during which a Reload could invalidate the
    // pointers in `runs`; nothing after exec uses them. Cancelling writes nothing.
    const std::uint32_t number = runs.front()->number;
    QInputDialog dialog(this);
    dialog.setObjectName(QStringLiteral("NoteDialog"));
    dialog.setWindowTitle(FromCp932(HT().noteTitle));
    dialog.setLabelText(FromCp932(HT().noteLabel));
    dialog.setTextValue(FromCp932(runs.front()->note));
    if (dialog.exec() != QDialog::Accepted) return;
    Say(history_->SetNote(number, Cp932(dialog.textValue())));
    Reload();
}

}  // namespace tolmi
