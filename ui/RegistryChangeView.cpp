/*
 * Builds a widget that shows a parsed registry change as a table, with a check box that switches
 * to the plain line diff. The constructor creates just the lists the data allows, so lstRegistry_,
 * model_, lstLines_ and lineModel_ may stay null and later code tests them first. The check box is
 * the one record of which mode is on: its toggled signal runs ShowPlain, which sets visibility and
 * rebuilds the notes through Retranslate. With Lines::Others no line list is built, and the owner
 * follows plainDiffToggled instead, as AttachRegistryView wires it.
 */
#include "ui/RegistryChangeView.h"

#include <QCheckBox>
#include <QEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

#include "monitor/Texts.h"
#include "platform/qt/QtText.h"
#include "platform/qt/QtWindowLook.h"
#include "ui/DiffLineDelegate.h"
#include "ui/DiffLineModel.h"
#include "ui/RegistryChangeModel.h"
#include "ui/frmDiff.h"

namespace tolmi {

namespace {

QTreeView* MakeList(QWidget* parent, const char* name) {
    auto* list = new QTreeView(parent);
    list->setObjectName(QString::fromLatin1(name));
    list->setFont(ProgramListFont());
    list->setRootIsDecorated(false);
    list->setItemsExpandable(false);
    list->setUniformRowHeights(true);
    list->setAllColumnsShowFocus(true);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setTextElideMode(Qt::ElideRight);
    return list;
}

}  // namespace

RegistryChangeView::RegistryChangeView(RegistryFileChange change, Lines lines, QWidget* parent)
    : QWidget(parent), change_(std::move(change)), lines_(lines) {
    setObjectName(QStringLiteral("RegistryChangeView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    lblNotes_ = new QLabel(this);
    lblNotes_->setObjectName(QStringLiteral("lblRegistryNotes"));
    lblNotes_->setWordWrap(true);
    lblNotes_->setTextFormat(Qt::PlainText);
    lblNotes_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(lblNotes_);

    if (change_.parsed) {
        lstRegistry_ = MakeList(this, "lstRegistry");
        // Reads the member change_, since the parameter `change` has already been moved from.
        model_ = new RegistryChangeModel(change_.diff.changes, change_.relativeTo, this);
        lstRegistry_->setModel(model_);
        // Column widths are multiples of a digit's width, so they follow the list's font: with a
        // digit 8 pixels wide, Key starts at 48 * 8 = 384 pixels.
        const int digit = QFontMetrics(lstRegistry_->font()).horizontalAdvance(u'0');
        QHeaderView* header = lstRegistry_->header();
        header->setStretchLastSection(true);
        header->resizeSection(RegistryChangeModel::Kind, digit * 12);
        header->resizeSection(RegistryChangeModel::Key, digit * 48);
        header->resizeSection(RegistryChangeModel::Value, digit * 20);
        header->resizeSection(RegistryChangeModel::Type, digit * 14);
        header->resizeSection(RegistryChangeModel::Before, digit * 24);
        // A key is read whole where there are few enough to measure.
        if (model_->rowCount() <= 2000) {
            lstRegistry_->resizeColumnToContents(RegistryChangeModel::Key);
            header->resizeSection(RegistryChangeModel::Key,
                                  std::min(header->sectionSize(RegistryChangeModel::Key), digit * 80));
        }
        layout->addWidget(lstRegistry_, 1);
    }

    chkPlain_ = new QCheckBox(this);
    chkPlain_->setObjectName(QStringLiteral("chkPlainDiff"));
    // Without the registry's view the lines are all there is.
    chkPlain_->setChecked(!change_.parsed);
    // An unparsed change keeps the box checked and disabled, so PlainShown() stays true and the
    // user can't switch to a table that was never built.
    chkPlain_->setEnabled(change_.parsed);
    layout->addWidget(chkPlain_);

    if (lines_ == Lines::Own && change_.lines.HasLines()) {
        lstLines_ = MakeList(this, "lstLines");
        lstLines_->setTextElideMode(Qt::ElideNone);
        lstLines_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        lineModel_ = new DiffLineModel(change_.lines.diff, this);
        // The model is given the colours here and again in changeEvent, whenever the palette
        // changes.
        lineModel_->SetPalette(palette());
        lstLines_->setModel(lineModel_);
        lstLines_->setItemDelegateForColumn(DiffLineModel::Text, new DiffLineDelegate(lstLines_));
        lstLines_->header()->setStretchLastSection(true);
        layout->addWidget(lstLines_, 1);
    }
    // Connected after the initial setChecked, so building the view emits no plainDiffToggled; an
    // owner has to read PlainShown() once for the starting state.
    connect(chkPlain_, &QCheckBox::toggled, this, [this](bool plain) {
        ShowPlain(plain);
        emit plainDiffToggled(plain);
    });
    Retranslate();
    ShowPlain(chkPlain_->isChecked());
}

bool RegistryChangeView::PlainShown() const {
    return chkPlain_->isChecked();
}

void RegistryChangeView::ShowPlain(bool plain) {
    // When the value differs, setChecked fires toggled, which enters this method again and emits
    // plainDiffToggled; the inner call finds the box already equal, so it goes no deeper. Calling
    // with the current value emits nothing.
    if (chkPlain_->isChecked() != plain) chkPlain_->setChecked(plain);
    if (lstRegistry_ != nullptr) lstRegistry_->setVisible(!plain);
    if (lstLines_ != nullptr) lstLines_->setVisible(plain);
    // The notes depend on the mode as well as the language, so they are built again on each
    // switch.
    Retranslate();
}

void RegistryChangeView::Retranslate() {
    const Texts& t = T();
    chkPlain_->setText(FromCp932(t.registryPlainDiff));
    // In the plain line diff the lines' own notes; inside the diff window that window says them.
    std::vector<std::string> notes;
    if (lines_ == Lines::Others) {
        if (change_.parsed && change_.diff.StampsOnly()) notes.push_back(t.registryStampsOnly);
        // The note is joined from three texts: that just the lines can be shown, whether the copy
        // or the file is at fault, and the problem with its line.
        if (!change_.parsed && change_.problem != registry::RegistryProblem::None) {
            notes.push_back(t.registryPlainOnly +
                            (change_.problemInCopy ? t.registryInCopy : t.registryInFile) +
                            RegistryProblemText(change_.problem, change_.problemLine));
        }
    } else if (PlainShown() && change_.parsed) {
        notes = change_.lines.Notes();
    } else {
        // Reached for the registry table, and also for an unparsed change, whose plain mode has no
        // separate notes of its own here.
        notes = change_.Notes();
    }
    QStringList shown;
    for (const std::string& note : notes) shown << FromCp932(note);
    lblNotes_->setText(shown.join(u'\n'));
    // An empty label is hidden so that it takes no room in the layout.
    lblNotes_->setVisible(!shown.isEmpty());
    if (model_ != nullptr) model_->Retranslate();
    // The signal makes the header ask for its titles again; the last section is inclusive, hence
    // the - 1.
    if (lineModel_ != nullptr)
        emit lineModel_->headerDataChanged(Qt::Horizontal, 0, lineModel_->columnCount() - 1);
}

void AttachRegistryView(frmDiff& diff, RegistryFileChange change) {
    auto* view = new RegistryChangeView(std::move(change), RegistryChangeView::Lines::Others, &diff);
    diff.AddView(view);
    // Sets the starting state by hand, because the connection below reports later switches alone.
    diff.ShowLines(view->PlainShown());
    QObject::connect(view, &RegistryChangeView::plainDiffToggled, &diff, &frmDiff::ShowLines);
}

void RegistryChangeView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) Retranslate();
    if (event->type() == QEvent::PaletteChange && lineModel_ != nullptr)
        lineModel_->SetPalette(palette());
}

}  // namespace tolmi
