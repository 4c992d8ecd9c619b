/*
 * Fills a two-column list, name beside rule, once in the constructor. The entries are turned into
 * item texts there and no reference to them is kept, so the caller's vector need not outlive the
 * call. Closing is the only action, and it ends the dialog as rejected.
 */
#include "ui/ExcludedFilesDialog.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "monitor/Texts.h"
#include "platform/qt/QtText.h"

namespace tolmi {

ExcludedFilesDialog::ExcludedFilesDialog(const std::vector<ExcludedEntry>& excluded,
                                         QWidget* parent)
    : QDialog(parent) {
    const Texts& t = T();
    setObjectName(QStringLiteral("ExcludedFiles"));
    setWindowTitle(FromCp932(t.excludedTitle));
    list_ = new QTreeWidget(this);
    list_->setObjectName(QStringLiteral("lstExcluded"));
    list_->setColumnCount(2);
    list_->setHeaderLabels({FromCp932(t.excludedFile), FromCp932(t.excludedRule)});
    list_->setRootIsDecorated(false);
    // Lets the view measure one row and use its height for the rest, which keeps a long list
    // quick; it holds only while all rows are equally high.
    list_->setUniformRowHeights(true);
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The items are made without a parent and handed over in one call, so the view handles one
    // insertion instead of one per entry; the tree then owns them.
    QList<QTreeWidgetItem*> items;
    items.reserve(static_cast<qsizetype>(excluded.size()));
    for (const ExcludedEntry& e : excluded) {
        items.push_back(new QTreeWidgetItem({FromCp932(e.name), FromCp932(e.rule)}));
    }
    list_->addTopLevelItems(items);
    list_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    list_->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);

    auto* buttons = new QDialogButtonBox(this);
    // The reject role makes the button emit rejected, the signal connected below, so it ends the
    // dialog just as Esc does.
    QPushButton* close = buttons->addButton(FromCp932(t.diffClose), QDialogButtonBox::RejectRole);
    close->setObjectName(QStringLiteral("cmdClose"));
    close->setDefault(true);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_);
    layout->addWidget(buttons);
    resize(640, 400);
}

}  // namespace tolmi
