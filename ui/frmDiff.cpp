/*
 * Shows the change of one file as a list of old and new lines, with the encoding of each side to
 * choose and keys that step from change to change. The constructor takes what it needs from the
 * change, then moves its lines into the list's model; a change without lines leaves notes and
 * buttons. Each view of the lines has a navigator, and the first one visible serves the keys and
 * the status line. Opening the editor and undoing are merely signalled, for the receiver to carry
 * out. Texts are set in one place, which a language change runs again.
 */
#include "ui/frmDiff.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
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
#include "ui/DiffNavigator.h"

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

// `change` is the window's own copy. change_ is initialised from it before the body runs and later
// supplies the title and notes, while the lines of `change` are moved into the model halfway down;
// its status, added flag and copy are still read after that.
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
    // Left to detect the format itself, the label could take a note containing angle brackets for
    // markup.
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
        // An added file has no start side.
        if (!change.added) {
            encodings->addWidget(lblOldEncoding_);
            encodings->addWidget(cboOldEncoding_);
            encodings->addSpacing(QFontMetrics(font()).horizontalAdvance(u'0') * 2);
        } else {
            // The box exists even for an added file, because EncodingChosen() and the tab order
            // use both. Being in no layout, it would otherwise appear at the window's corner.
            lblOldEncoding_->hide();
            cboOldEncoding_->hide();
        }
        encodings->addWidget(lblNewEncoding_);
        encodings->addWidget(cboNewEncoding_);
        encodings->addStretch(1);
        layout->addLayout(encodings);
    }

    // Built even when there are no lines, since Retranslate() and the tab order use it; it is then
    // hidden.
    lstDiff_ = new QTreeView(this);
    lstDiff_->setObjectName(QStringLiteral("lstDiff"));
    lstDiff_->setFont(ProgramListFont());
    lstDiff_->setRootIsDecorated(false);
    lstDiff_->setItemsExpandable(false);
    lstDiff_->setUniformRowHeights(true);
    lstDiff_->setAllColumnsShowFocus(true);
    lstDiff_->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Several lines can be selected, to be copied together.
    lstDiff_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lstDiff_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstDiff_->setTextElideMode(Qt::ElideNone);
    lstDiff_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    layout->addWidget(lstDiff_, 1);

    // The line handed to the editor counts from 1: a first change at 42 gives 42, while 0, or a
    // status other than Compared, gives 1.
    editorLine_ = change.status == ContentChange::Status::Compared
                      ? std::max<int>(1, static_cast<int>(change.diff.firstChangeLine))
                      : 1;
    if (hasLines) {
        firstChangeRow_ = static_cast<int>(change.diff.firstChangeRow);
        // Column widths from the font, never from measuring every row of a long file.
        std::size_t lastLine = 0;
        // In bytes, for the width of the text column. With a digit 7 pixels wide, 80 bytes ask for
        // 82 * 7 = 574 pixels; 5000 bytes would ask for 35014 and are held at 32000.
        std::size_t longest = 0;
        for (const DiffLine& line : change.diff.lines) {
            lastLine = std::max({lastLine, line.oldLine, line.newLine});
            longest = std::max(longest, line.bytes.size());
        }
        // From here on change.diff is moved from. The first change's line and row and the two
        // maxima above had to be read before this.
        lines_ = new DiffLineModel(std::move(change.diff), this);
        lines_->SetPalette(palette());
        lstDiff_->setModel(lines_);
        lstDiff_->setItemDelegate(new DiffLineDelegate(lstDiff_));
        if (change.added) lstDiff_->setColumnHidden(DiffLineModel::OldLine, true);
        // Connected once the boxes have their starting choice and lines_ exists, so that filling
        // them does not call EncodingChosen().
        connect(cboOldEncoding_, &QComboBox::currentIndexChanged, this, &frmDiff::EncodingChosen);
        connect(cboNewEncoding_, &QComboBox::currentIndexChanged, this, &frmDiff::EncodingChosen);

        const QFontMetrics metrics(lstDiff_->font());
        const int digit = metrics.horizontalAdvance(u'0');
        // Room for at least three digits, plus two as margin: a last line of 12345 makes the
        // number columns 7 digits wide, a last line of 7 makes them 5, unless the heading needs
        // more.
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
    // An added file is undone by deleting it, which is the main window's 削除.
    if (change.added) cmdUndo_->hide();

    staDiff_ = new QStatusBar(this);
    staDiff_->setObjectName(QStringLiteral("staDiff"));
    // The window has its own size grip.
    staDiff_->setSizeGripEnabled(false);
    lblChange_ = new QLabel(staDiff_);
    lblChange_->setObjectName(QStringLiteral("lblChange"));
    staDiff_->addWidget(lblChange_, 1);
    // Needs the buttons and the status label to exist, as it ends in ShowPosition(). No navigator
    // is registered yet, so that call hides the status line; the one after the list is registered
    // sets it properly.
    Retranslate();
    cmdClose_->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdEditor_);
    buttons->addWidget(cmdUndo_);
    buttons->addWidget(cmdClose_);
    layout->addLayout(buttons);
    layout->addWidget(staDiff_);

    auto* next = new QAction(this);
    next->setObjectName(QStringLiteral("actNextChange"));
    next->setShortcuts({QKeySequence(Qt::Key_F7), QKeySequence(Qt::AltModifier | Qt::Key_Down)});
    connect(next, &QAction::triggered, this, [this] { MoveToChange(true); });
    auto* previous = new QAction(this);
    previous->setObjectName(QStringLiteral("actPreviousChange"));
    previous->setShortcuts({QKeySequence(Qt::ShiftModifier | Qt::Key_F7),
                            QKeySequence(Qt::AltModifier | Qt::Key_Up)});
    connect(previous, &QAction::triggered, this, [this] { MoveToChange(false); });
    addActions({next, previous});
    // Picks the overload for item views, which registers a navigator; the one for plain widgets
    // would put the list into the layout again and hide it.
    if (hasLines) AddView(lstDiff_);
    // The current line from the start, so that the status line and the keys know it before
    // the window is shown; it is brought into view once shown.
    ScrollToFirstChange();
    ShowPosition();

    const bool fileThere = change.status != ContentChange::Status::FileMissing;
    // Undoing needs a stored copy that is present and undamaged. A caller can still override this
    // and the editor's state through the setters.
    const bool copyGood = !change.added && change.copy.has() &&
                          change.status != ContentChange::Status::CopyDamaged;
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

// Puts another view in the list's place and hides the list, which stays in the layout for
// ShowLines(). The cast holds because the constructor made the layout a QVBoxLayout. The window is
// fitted again since it may have opened at the lower height used without lines. No navigator is
// made here: that is left to the overload for item views.
void frmDiff::AddView(QWidget* view) {
    auto* box = static_cast<QVBoxLayout*>(layout());
    box->insertWidget(box->indexOf(lstDiff_), view, 1);
    ShowLines(false);
    FitOnScreen(*this, QSize(720, 480) * FontScale());
}

// Without a model the list stays hidden whatever is asked, so an empty one does not appear.
void frmDiff::ShowLines(bool shown) {
    lstDiff_->setVisible(shown && lines_ != nullptr);
}

QComboBox* frmDiff::MakeEncodingBox(const char* name, TextEncoding chosen) {
    auto* box = new QComboBox(this);
    box->setObjectName(QString::fromLatin1(name));
    // Their names are set by Retranslate().
    box->addItem(QString(), static_cast<int>(TextEncoding::Cp932));
    box->addItem(QString(), static_cast<int>(TextEncoding::Utf8));
    // Found by its data, not its position, so the entries can be reordered freely.
    box->setCurrentIndex(box->findData(static_cast<int>(chosen)));
    return box;
}

void frmDiff::EncodingChosen() {
    auto chosen = [](const QComboBox* box) {
        return static_cast<TextEncoding>(box->currentData().toInt());
    };
    // Both sides are passed on whichever box changed. lines_ is set here, because the boxes are
    // connected only when there are lines.
    lines_->SetEncodings(chosen(cboOldEncoding_), chosen(cboNewEncoding_));
}

void frmDiff::Retranslate() {
    const Texts& t = T();
    setWindowTitle(FromCp932((change_.added ? t.contentTitle : t.diffTitle) + name_));
    lstDiff_->setAccessibleName(FromCp932(t.diffListName));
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
    // The view does not ask for its headings again by itself; this signal, for the whole range of
    // columns, makes it fetch them in the new language.
    if (lines_) emit lines_->headerDataChanged(Qt::Horizontal, 0, lines_->columnCount() - 1);
    cmdEditor_->setText(FromCp932(t.diffOpenEditor));
    cmdUndo_->setText(FromCp932(t.diffUndo));
    cmdClose_->setText(FromCp932(t.diffClose));
    ShowPosition();
}

// The order of registration counts: Shown() takes the first visible view, and
// ScrollToFirstChange() uses the front one, which is the list from the constructor.
void frmDiff::AddView(QAbstractItemView* view) {
    auto* navigator = new DiffNavigator(view);
    connect(navigator, &DiffNavigator::positionChanged, this, &frmDiff::ShowPosition);
    navigators_.push_back(navigator);
}

DiffNavigator* frmDiff::Shown() const {
    for (DiffNavigator* navigator : navigators_) {
        // Asks whether the view would be visible if this window were. isVisible() would be false
        // until the window is shown, and the constructor already needs the position.
        if (navigator->View()->isVisibleTo(this)) return navigator;
    }
    return nullptr;
}

void frmDiff::MoveToChange(bool next) {
    DiffNavigator* navigator = Shown();
    if (navigator == nullptr) return;
    // The focus moves to the view only when there was a change to go to.
    if (next ? navigator->Next() : navigator->Previous()) {
        navigator->View()->setFocus(Qt::ShortcutFocusReason);
    }
}

// With change 2 of 5 current, both numbers are filled in; with none current (0 or less), just the
// count of 5. With no changes, or no visible view, the status line is hidden altogether.
void frmDiff::ShowPosition() {
    const DiffNavigator* navigator = Shown();
    const int count = navigator ? navigator->ChangeCount() : 0;
    QString text;
    if (count > 0) {
        const int current = navigator->CurrentChange();
        text = current > 0 ? FromCp932(T().diffChangePosition).arg(current).arg(count)
                           : FromCp932(T().diffChangeCount).arg(count);
    }
    if (lblChange_->text() != text) lblChange_->setText(text);
    staDiff_->setVisible(count > 0);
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

// Does nothing without lines. The functions are copied into the model's lambdas and may be called
// long after this returns, so what they capture must live as long as the window.
void frmDiff::SetSideNames(std::function<std::string()> oldSide,
                           std::function<std::string()> newSide) {
    if (lines_ == nullptr) return;
    lines_->SetSideNames([oldSide] { return FromCp932(oldSide()); },
                         [newSide] { return FromCp932(newSide()); });
    // Room for the longer names.
    const QFontMetrics metrics(lstDiff_->font());
    const int digit = metrics.horizontalAdvance(u'0');
    QHeaderView* header = lstDiff_->header();
    // Columns are widened, never narrowed: with a 7-pixel digit, a name of 60 pixels needs 74 and
    // widens a section of 50, while one of 30 needs 44 and leaves it.
    header->resizeSection(DiffLineModel::OldLine,
                          std::max(header->sectionSize(DiffLineModel::OldLine),
                                   metrics.horizontalAdvance(FromCp932(oldSide())) + digit * 2));
    header->resizeSection(DiffLineModel::NewLine,
                          std::max(header->sectionSize(DiffLineModel::NewLine),
                                   metrics.horizontalAdvance(FromCp932(newSide())) + digit * 2));
}

// Scrolls on the first show only; when the window is hidden and shown again, the reader's place is
// kept.
void frmDiff::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!scrolled_) {
        scrolled_ = true;
        ScrollToFirstChange();
    }
}

// Without lines no navigator was registered and there is no row to go to. It runs twice: from the
// constructor to set the current line, and at the first show to bring it into view.
void frmDiff::ScrollToFirstChange() {
    if (navigators_.empty()) return;
    navigators_.front()->ShowRow(firstChangeRow_);
}

}  // namespace tolmi
