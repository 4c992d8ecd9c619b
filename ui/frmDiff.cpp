#include "ui/frmDiff.h"

#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

#include "store/ContentChange.h"
#include "monitor/Texts.h"
#include "platform/Text.h"
#include "platform/qt/QtText.h"
#include "platform/qt/QtWindowLook.h"
#include "ui/DiffLineDelegate.h"
#include "ui/DiffLineModel.h"

namespace tolmi {

namespace {

QPushButton* MakeButton(QWidget* parent, const char* name) {
    auto* button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    // Enter acts on the button that has the focus, and on 閉じる elsewhere.
    button->setAutoDefault(true);
    return button;
}

}  // namespace

frmDiff::frmDiff(const std::string& name, ContentChange change, QWidget* parent)
    : QDialog(parent), name_(name), change_(change) {
    setObjectName(QStringLiteral("frmDiff"));
    setFont(ProgramFont());
    setSizeGripEnabled(true);
    // The window belongs to the main window but leaves it usable, so that the file can be
    // looked at in the editor while its diff stays open.
    setWindowModality(Qt::NonModal);

    auto* layout = new QVBoxLayout(this);

    lblNotes_ = new QLabel(this);
    lblNotes_->setObjectName(QStringLiteral("lblNotes"));
    lblNotes_->setWordWrap(true);
    lblNotes_->setTextFormat(Qt::PlainText);
    lblNotes_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(lblNotes_);

    // Which encoding each side is read in, and a way to read it in the other: a guess can
    // be wrong for a file of a few non-ASCII characters.
    const bool hasLines = change.HasLines();
    if (hasLines) {
        cboOldEncoding_ = MakeEncodingBox("cboOldEncoding", change.diff.oldEncoding);
        cboNewEncoding_ = MakeEncodingBox("cboNewEncoding", change.diff.newEncoding);
        lblOldEncoding_ = new QLabel(this);
        lblNewEncoding_ = new QLabel(this);
        lblOldEncoding_->setBuddy(cboOldEncoding_);
        lblNewEncoding_->setBuddy(cboNewEncoding_);
        auto* encodings = new QHBoxLayout;
        encodings->addWidget(lblOldEncoding_);
        encodings->addWidget(cboOldEncoding_);
        encodings->addSpacing(QFontMetrics(font()).horizontalAdvance(u'0') * 2);
        encodings->addWidget(lblNewEncoding_);
        encodings->addWidget(cboNewEncoding_);
        encodings->addStretch(1);
        layout->addLayout(encodings);
    }

    lstDiff_ = new QTreeView(this);
    lstDiff_->setObjectName(QStringLiteral("lstDiff"));
    lstDiff_->setFont(ProgramListFont());
    lstDiff_->setRootIsDecorated(false);
    lstDiff_->setItemsExpandable(false);
    lstDiff_->setUniformRowHeights(true);
    lstDiff_->setAllColumnsShowFocus(true);
    lstDiff_->setSelectionBehavior(QAbstractItemView::SelectRows);
    lstDiff_->setSelectionMode(QAbstractItemView::SingleSelection);
    lstDiff_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstDiff_->setTextElideMode(Qt::ElideNone);
    lstDiff_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    layout->addWidget(lstDiff_, 1);

    editorLine_ = change.status == ContentChange::Status::Compared
                      ? std::max<int>(1, static_cast<int>(change.diff.firstChangeLine))
                      : 1;
    if (hasLines) {
        firstChangeRow_ = static_cast<int>(change.diff.firstChangeRow);
        // Column widths from the font, never from measuring every row of a long file.
        std::size_t lastLine = 0;
        std::size_t longest = 0;
        for (const DiffLine& line : change.diff.lines) {
            lastLine = std::max({lastLine, line.oldLine, line.newLine});
            longest = std::max(longest, line.bytes.size());
        }
        lines_ = new DiffLineModel(std::move(change.diff), this);
        lines_->SetPalette(palette());
        lstDiff_->setModel(lines_);
        lstDiff_->setItemDelegateForColumn(DiffLineModel::Text, new DiffLineDelegate(lstDiff_));
        connect(cboOldEncoding_, &QComboBox::currentIndexChanged, this, &frmDiff::EncodingChosen);
        connect(cboNewEncoding_, &QComboBox::currentIndexChanged, this, &frmDiff::EncodingChosen);

        const QFontMetrics metrics(lstDiff_->font());
        const int digit = metrics.horizontalAdvance(u'0');
        const int numbers = std::max<int>(3, QString::number(lastLine).size());
        QHeaderView* header = lstDiff_->header();
        header->setStretchLastSection(true);
        header->setSectionsMovable(false);
        header->resizeSection(
            DiffLineModel::OldLine,
            std::max(digit * (numbers + 2),
                     metrics.horizontalAdvance(FromCp932(T().diffColumnOld)) + digit * 2));
        header->resizeSection(
            DiffLineModel::NewLine,
            std::max(digit * (numbers + 2),
                     metrics.horizontalAdvance(FromCp932(T().diffColumnNew)) + digit * 2));
        header->resizeSection(DiffLineModel::Mark, digit * 3);
        // A CP932 line is as many half-width columns wide as it has bytes.
        header->resizeSection(DiffLineModel::Text,
                              std::min<int>(32'000, digit * static_cast<int>(longest + 2)));
    } else {
        lstDiff_->hide();
    }

    cmdEditor_ = MakeButton(this, "cmdEditor");
    cmdUndo_ = MakeButton(this, "cmdUndo");
    cmdClose_ = MakeButton(this, "cmdClose");
    Retranslate();
    cmdClose_->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdEditor_);
    buttons->addWidget(cmdUndo_);
    buttons->addWidget(cmdClose_);
    layout->addLayout(buttons);

    const bool fileThere = change.status != ContentChange::Status::FileMissing;
    const bool copyGood = change.copy.has() && change.status != ContentChange::Status::CopyDamaged;
    cmdEditor_->setEnabled(fileThere);
    cmdUndo_->setEnabled(copyGood);

    if (hasLines) {
        setTabOrder(cboOldEncoding_, cboNewEncoding_);
        setTabOrder(cboNewEncoding_, lstDiff_);
    }
    setTabOrder(lstDiff_, cmdEditor_);
    setTabOrder(cmdEditor_, cmdUndo_);
    setTabOrder(cmdUndo_, cmdClose_);

    connect(cmdEditor_, &QPushButton::clicked, this,
            [this] { emit openEditorRequested(editorLine_); });
    connect(cmdUndo_, &QPushButton::clicked, this, [this] { emit undoRequested(); });
    // Esc and the frame's close button end in reject, as 閉じる does.
    connect(cmdClose_, &QPushButton::clicked, this, &QDialog::reject);

    // As large as it is wanted, as far as the screen it opens on has room: 閉じる stays in
    // reach on a small screen.
    FitOnScreen(*this, QSize(720, hasLines ? 480 : 200) * FontScale());
    if (hasLines) {
        lstDiff_->setFocus(Qt::OtherFocusReason);
    } else {
        cmdClose_->setFocus(Qt::OtherFocusReason);
    }
}

frmDiff::~frmDiff() = default;

QComboBox* frmDiff::MakeEncodingBox(const char* name, TextEncoding chosen) {
    auto* box = new QComboBox(this);
    box->setObjectName(QString::fromLatin1(name));
    // Their names are set by Retranslate().
    box->addItem(QString(), static_cast<int>(TextEncoding::Cp932));
    box->addItem(QString(), static_cast<int>(TextEncoding::Utf8));
    box->setCurrentIndex(box->findData(static_cast<int>(chosen)));
    return box;
}

void frmDiff::EncodingChosen() {
    auto chosen = [](const QComboBox* box) {
        return static_cast<TextEncoding>(box->currentData().toInt());
    };
    lines_->SetEncodings(chosen(cboOldEncoding_), chosen(cboNewEncoding_));
}

void frmDiff::Retranslate() {
    const Texts& t = T();
    setWindowTitle(FromCp932(t.diffTitle + name_));
    QStringList notes;
    for (const std::string& note : change_.Notes()) notes << FromCp932(note);
    lblNotes_->setText(notes.join(u'\n'));
    lblNotes_->setVisible(!notes.isEmpty());
    for (QComboBox* box : {cboOldEncoding_, cboNewEncoding_}) {
        if (box == nullptr) continue;
        for (int i = 0; i < box->count(); ++i) {
            const auto encoding = static_cast<TextEncoding>(box->itemData(i).toInt());
            box->setItemText(i, FromCp932(ContentChange::EncodingName(encoding)));
        }
    }
    if (lblOldEncoding_) lblOldEncoding_->setText(FromCp932(t.diffEncodingOld));
    if (lblNewEncoding_) lblNewEncoding_->setText(FromCp932(t.diffEncodingNew));
    if (lines_) emit lines_->headerDataChanged(Qt::Horizontal, 0, lines_->columnCount() - 1);
    cmdEditor_->setText(FromCp932(t.diffOpenEditor));
    cmdUndo_->setText(FromCp932(t.diffUndo));
    cmdClose_->setText(FromCp932(t.diffClose));
}

void frmDiff::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) Retranslate();
    // A theme changed while the window is open tints the lines anew.
    if (event->type() == QEvent::PaletteChange && lines_ != nullptr) lines_->SetPalette(palette());
}

void frmDiff::SetEditorEnabled(bool enabled) {
    cmdEditor_->setEnabled(enabled);
}

void frmDiff::SetUndoEnabled(bool enabled) {
    cmdUndo_->setEnabled(enabled);
}

void frmDiff::SetSideNames(std::function<std::string()> oldSide,
                           std::function<std::string()> newSide) {
    if (lines_ == nullptr) return;
    lines_->SetSideNames([oldSide] { return FromCp932(oldSide()); },
                         [newSide] { return FromCp932(newSide()); });
    // Room for the longer names.
    const QFontMetrics metrics(lstDiff_->font());
    const int digit = metrics.horizontalAdvance(u'0');
    QHeaderView* header = lstDiff_->header();
    header->resizeSection(DiffLineModel::OldLine,
                          std::max(header->sectionSize(DiffLineModel::OldLine),
                                   metrics.horizontalAdvance(FromCp932(oldSide())) + digit * 2));
    header->resizeSection(DiffLineModel::NewLine,
                          std::max(header->sectionSize(DiffLineModel::NewLine),
                                   metrics.horizontalAdvance(FromCp932(newSide())) + digit * 2));
}

void frmDiff::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!scrolled_) {
        scrolled_ = true;
        ScrollToFirstChange();
    }
}

void frmDiff::ScrollToFirstChange() {
    if (!lines_ || firstChangeRow_ < 0 || firstChangeRow_ >= lines_->rowCount()) return;
    const QModelIndex first = lines_->index(firstChangeRow_, 0);
    // Current but not selected, so the line keeps its colour; the arrow keys go on from it.
    lstDiff_->selectionModel()->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
    // A few lines of what comes before stay in view above it.
    lstDiff_->scrollTo(first, QAbstractItemView::PositionAtCenter);
}

}  // namespace tolmi
