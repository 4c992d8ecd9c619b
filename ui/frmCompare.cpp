/*
 * Lays two compared runs out in a dialog: a heading for each, the warnings, a filtered list of
 * lines and the buttons that act on them. The runs are held for the window's life because the
 * list's model looks into their rows. A filter choice reaches that model as a mask of codes; a
 * model reset or a new current line then refreshes the buttons. The words come as CP932 and are
 * converted when set, so a language change can set them anew on the same widgets. A line's
 * contents are fetched when its diff is asked for, and shown in a window of its own.
 */
#include "ui/frmCompare.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <iterator>

#include "app/CalibrationExcludes.h"
#include "app/HistoryTexts.h"
#include "app/ReportExport.h"
#include "platform/HostCompressedFiles.h"
#include "platform/HostPath.h"
#include "platform/qt/QtText.h"
#include "platform/qt/QtWindowLook.h"
#include "store/ContentChange.h"
#include "tree/ExcludeFile.h"
#include "ui/ComparisonLineModel.h"
#include "ui/ExcludeCandidatesDialog.h"
#include "ui/ExportFileDialog.h"
#include "ui/frmDiff.h"

namespace tolmi {

namespace {

// The codes each entry of the filter lets through, in the order of its entries: the
// changes alone (the first, chosen at the start), every line, then one code each.
constexpr CompareCode kCodes[] = {CompareCode::Same, CompareCode::TimeDiffers,
                                  CompareCode::KindDiffers, CompareCode::OnlyA,
                                  CompareCode::OnlyB};

std::string RunLine(const std::string& label, const RunReport& report) {
    return label + report.startTime + " - " + report.stopTime + "  " + report.field;
}

// Qt makes push buttons in a dialog auto-default, so a focused one would take Enter away from the
// default button. With that off, Enter stays with cmdClose_. The text stays empty until
// Retranslate().
QPushButton* Button(QWidget* parent, const char* name) {
    auto* button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    return button;
}

}  // namespace

bool frmCompare::Comparable(const ComparedRuns& runs, MessageBox& box) {
    if (!runs.Refused()) return true;
    box.Show(RefusalText(runs.A(), runs.B()), mb::kOk + mb::kIconExclamation, HT().compareTitle);
    return false;
}

// The order matters: the list needs its model before its selection model can be connected, and
// Retranslate() and UpdateButtons() use the labels, filter, list and buttons, so they run once
// these exist. `model` and `services` are kept as references and have to outlive the window.
frmCompare::frmCompare(std::shared_ptr<const ComparedRuns> runs, const MainWindowModel& model,
                       StoreServices& services, QWidget* parent)
    : QDialog(parent), runs_(std::move(runs)), model_(model), services_(services) {
    setObjectName(QStringLiteral("frmCompare"));
    setFont(ProgramFont());
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);

    lblRunA_ = new QLabel(this);
    lblRunA_->setObjectName(QStringLiteral("lblRunA"));
    lblRunB_ = new QLabel(this);
    lblRunB_->setObjectName(QStringLiteral("lblRunB"));
    lblWarnings_ = new QLabel(this);
    lblWarnings_->setObjectName(QStringLiteral("lblWarnings"));
    lblWarnings_->setWordWrap(true);

    lblFilter_ = new QLabel(this);
    lblFilter_->setObjectName(QStringLiteral("lblFilter"));
    cboFilter_ = new QComboBox(this);
    cboFilter_->setObjectName(QStringLiteral("cboFilter"));
    lblFilter_->setBuddy(cboFilter_);
    // Each entry carries its mask as item data. Retranslate() counts on this order: the changes at
    // 0, every line at 1, the single codes from 2. The first entry added becomes the current one;
    // as the signal is connected further down, FilterChosen() does not run while lines_ is still
    // unset.
    cboFilter_->addItem(QString(), ComparisonLineModel::kChanged);
    cboFilter_->addItem(QString(), ComparisonLineModel::kAll);
    for (CompareCode code : kCodes) cboFilter_->addItem(QString(), ComparisonLineModel::Bit(code));
    lblCounts_ = new QLabel(this);
    lblCounts_->setObjectName(QStringLiteral("lblCounts"));

    lstCompare_ = new QTreeView(this);
    lstCompare_->setObjectName(QStringLiteral("lstCompare"));
    lstCompare_->setRootIsDecorated(false);
    lstCompare_->setUniformRowHeights(true);
    lstCompare_->setAllColumnsShowFocus(true);
    lstCompare_->setSelectionMode(QAbstractItemView::SingleSelection);
    lstCompare_->setFont(ProgramListFont());
    lines_ = new ComparisonLineModel(runs_->Comparison(), runs_->RowsA(), runs_->RowsB(), this);
    lines_->SetPalette(palette());
    lstCompare_->setModel(lines_);
    lstCompare_->header()->setSectionResizeMode(ComparisonLineModel::Name, QHeaderView::Stretch);
    lstCompare_->header()->setStretchLastSection(false);
    lstCompare_->installEventFilter(this);

    cmdDiff_ = Button(this, "cmdDiff");
    cmdCandidates_ = Button(this, "cmdCandidates");
    cmdExport_ = Button(this, "cmdExport");
    cmdClose_ = Button(this, "cmdClose");
    cmdClose_->setDefault(true);

    auto* filterRow = new QHBoxLayout;
    filterRow->addWidget(lblFilter_);
    filterRow->addWidget(cboFilter_);
    filterRow->addSpacing(16);
    filterRow->addWidget(lblCounts_, 1);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addWidget(cmdDiff_);
    buttonRow->addWidget(cmdCandidates_);
    buttonRow->addWidget(cmdExport_);
    buttonRow->addStretch(1);
    buttonRow->addWidget(cmdClose_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblRunA_);
    layout->addWidget(lblRunB_);
    layout->addWidget(lblWarnings_);
    layout->addLayout(filterRow);
    layout->addWidget(lstCompare_, 1);
    layout->addLayout(buttonRow);

    connect(cboFilter_, &QComboBox::currentIndexChanged, this, &frmCompare::FilterChosen);
    connect(lstCompare_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &frmCompare::UpdateButtons);
    // A reset drops the current line without emitting currentRowChanged. Without this connection
    // cmdDiff_ would keep the state it had for the line that was current before.
    connect(lines_, &QAbstractItemModel::modelReset, this, &frmCompare::UpdateButtons);
    connect(lstCompare_, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& index) { ShowLineDiff(index.row()); });
    connect(cmdDiff_, &QPushButton::clicked, this, [this] {
        const QModelIndex current = lstCompare_->currentIndex();
        if (current.isValid()) ShowLineDiff(current.row());
    });
    connect(cmdCandidates_, &QPushButton::clicked, this, &frmCompare::OfferCandidates);
    connect(cmdExport_, &QPushButton::clicked, this, &frmCompare::Export);
    connect(cmdClose_, &QPushButton::clicked, this, &QDialog::reject);

    Retranslate();
    UpdateButtons();
    // Every line has the same shape (a mark, a kind word, a time): a few hundred of them
    // give the columns' widths as well as the hundred thousand of a large comparison would.
    lstCompare_->header()->setResizeContentsPrecision(256);
    // The name column is left out because its stretch mode decides its width; the others start at
    // a width the user can still change.
    for (int c = 0; c < ComparisonLineModel::ColumnCount; ++c) {
        if (c != ComparisonLineModel::Name) lstCompare_->resizeColumnToContents(c);
    }
    resize(760, 420);
}

frmCompare::~frmCompare() = default;

// Called by the constructor and again on a language change. Texts are replaced in place, so the
// filter's choice and the current line stay as they were.
void frmCompare::Retranslate() {
    const HistoryTexts& t = HT();
    setWindowTitle(FromCp932(t.compareTitle));
    const RunReport& a = runs_->A();
    const RunReport& b = runs_->B();
    lblRunA_->setText(FromCp932(RunLine(t.runA, a)));
    lblRunB_->setText(FromCp932(RunLine(t.runB, b)));
    std::string warnings;
    for (const std::string& w : WarningTexts(runs_->Comparison(), a, b)) {
        if (!warnings.empty()) warnings += "\n";
        warnings += w;
    }
    lblWarnings_->setText(FromCp932(warnings));
    lblWarnings_->setVisible(!warnings.empty());
    lblFilter_->setText(FromCp932(t.filterLabel));
    cboFilter_->setItemText(0, FromCp932(t.filterChanged));
    cboFilter_->setItemText(1, FromCp932(t.filterAll));
    // The codes follow the two fixed entries: kCodes[0] names entry 2, kCodes[4] entry 6.
    for (int i = 0; i < static_cast<int>(std::size(kCodes)); ++i)
        cboFilter_->setItemText(i + 2, FromCp932(CodeMeaning(kCodes[i])));
    // The marks are UTF-8 already, the words around them CP932.
    QString counts = FromCp932(t.compareCounts);
    // Same leads kCodes and so gets no gap before it. Counts of 12 and 3 for the first two codes
    // read as a mark, 12, two spaces, a mark, 3. They count the whole comparison, whatever the
    // filter shows.
    for (CompareCode code : kCodes) {
        if (code != CompareCode::Same) counts += QStringLiteral("  ");
        counts += QString::fromUtf8(CodeMark(code)) + QLatin1Char(' ') +
                  QString::number(runs_->Comparison().Count(code));
    }
    lblCounts_->setText(counts);
    cmdDiff_->setText(FromCp932(t.cmdContentDiff));
    cmdCandidates_->setText(FromCp932(t.cmdCandidates));
    cmdExport_->setText(FromCp932(t.cmdExportComparison));
    cmdClose_->setText(FromCp932(t.cmdCloseWindow));
}

void frmCompare::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) Retranslate();
    if (event->type() == QEvent::PaletteChange && lines_ != nullptr) lines_->SetPalette(palette());
}

// Return and the keypad's Enter open the diff of the current line. The key is used up even when
// that line has no diff: passed on, it would reach the default button and close the window. With
// no current line it is passed on.
bool frmCompare::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lstCompare_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            lstCompare_->currentIndex().isValid()) {
            ShowLineDiff(lstCompare_->currentIndex().row());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmCompare::FilterChosen() {
    lines_->SetShown(cboFilter_->currentData().toUInt());
}

// The range check comes first, so that the row -1 of an invalid index gives false instead of
// reaching Line().
bool frmCompare::LineHasDiff(int row) const {
    if (row < 0 || row >= lines_->rowCount()) return false;
    return runs_->HasStopDiff(lines_->Line(row));
}

void frmCompare::UpdateButtons() {
    const QModelIndex current = lstCompare_->currentIndex();
    cmdDiff_->setEnabled(current.isValid() && LineHasDiff(current.row()));
    cmdCandidates_->setEnabled(!runs_->Comparison().excludeCandidates.empty());
}

// Returns nullptr silently for a line without a diff, and after a box when the contents of either
// side are not to be had. The window returned deletes itself on closing, so the pointer must not
// be used past that.
frmDiff* frmCompare::ShowLineDiff(int row) {
    if (!LineHasDiff(row)) return nullptr;
    const ComparisonLine& line = lines_->Line(row);
    services_.pointer.SetHourglass(true);
    const auto [afterA, afterB] = runs_->StopContents(line);
    services_.pointer.SetHourglass(false);
    if (!afterA || !afterB) {
        services_.messageBox.Show(HT().noContentsBoth, mb::kOk + mb::kIconExclamation,
                                  HT().compareTitle);
        return nullptr;
    }
    auto* diff = new frmDiff(std::string(line.name),
                             ContentChange::FromBytes(StoredCopy{}, *afterA, *afterB), this);
    diff->setAttribute(Qt::WA_DeleteOnClose);
    // Set after construction, because frmDiff's constructor enables both buttons by the state of
    // the change. The side names are given as functions, so that they can be fetched in the
    // language of the moment.
    diff->SetEditorEnabled(false);
    diff->SetUndoEnabled(false);
    diff->SetSideNames([] { return HT().sideStopA; }, [] { return HT().sideStopB; });
    diff->show();
    return diff;
}

// Nothing is written unless the dialog is accepted, and then just the names chosen in it. An empty
// program directory and one that cannot be resolved end in the same box.
void frmCompare::OfferCandidates() {
    std::vector<CandidateExclude> candidates;
    for (const std::string& name : runs_->Comparison().excludeCandidates)
        candidates.push_back({name, 1, true});
    const std::string& scope = runs_->B().dirPart;
    ExcludeCandidatesDialog dialog(std::move(candidates), scope, this);
    if (dialog.exec() != QDialog::Accepted) return;
    std::optional<std::string> dir;
    if (!model_.paths.programDir.empty()) dir = services_.fs.ResolveExisting(model_.paths.programDir);
    if (!dir) {
        services_.messageBox.Show(HT().candidatesFailed + HT().candidatesNoProgramDir,
                                  mb::kOk + mb::kIconExclamation, HT().candidatesTitle);
        return;
    }
    // Used when there is no store. It is declared at this level because `files` may refer to it
    // until the save is done.
    HostCompressedFiles own;
    CompressedFiles& files = services_.store ? services_.store->Files() : own;
    std::string error;
    if (!SaveCalibrationExcludes(hostpath::Child(*dir, ExcludeFile::kName), scope, dialog.Chosen(),
                                 files, &error)) {
        services_.messageBox.Show(HT().candidatesFailed + error, mb::kOk + mb::kIconExclamation,
                                  HT().candidatesTitle);
    }
}

// The filter has no say here, as ExportBytes() gets the format alone. The bytes are built whole
// before ExportToFile() is given the path, so a failure to build them ends in the box without that
// call.
void frmCompare::Export() {
    std::optional<ExportChoice> choice =
        ChooseExportFile(this, true, QStringLiteral("tolmi-comparison.html"));
    if (!choice) return;
    services_.pointer.SetHourglass(true);
    std::string why;
    const std::optional<std::string> bytes = runs_->ExportBytes(choice->format, &why);
    services_.pointer.SetHourglass(false);
    if (!bytes) {
        services_.messageBox.Show(HT().runDamaged + "\n" + why, mb::kOk + mb::kIconExclamation,
                                  HT().compareTitle);
        return;
    }
    ExportToFile(choice->hostPath, *bytes, services_.messageBox);
}

}  // namespace tolmi
