/*
 * Shows the proposed excludes as a checkable list and gives them back with the user's ticks. The
 * constructor copies each candidate's proposal into a row's check box, and from then on the check
 * boxes hold the choice. Candidates() reads them back by position, so rows and candidates must
 * stay in the same order.
 */
#include "ui/CalibrationDialog.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "monitor/Texts.h"
#include "platform/qt/QtText.h"

namespace tolmi {

CalibrationDialog::CalibrationDialog(std::vector<CandidateExclude> candidates,
                                     const std::string& scope, QWidget* parent)
    : QDialog(parent), candidates_(std::move(candidates)) {
    const Texts& t = T();
    setObjectName(QStringLiteral("Calibration"));
    setWindowTitle(FromCp932(t.calibrateTitle));

    auto* explain = new QLabel(FromCp932(t.calibrateExplain + scope), this);
    explain->setObjectName(QStringLiteral("lblExplain"));
    explain->setWordWrap(true);
    // Plain text, so that a scope holding characters such as "<" or "&" is shown as it is and not
    // taken for markup.
    explain->setTextFormat(Qt::PlainText);

    list_ = new QTreeWidget(this);
    list_->setObjectName(QStringLiteral("lstCandidates"));
    list_->setColumnCount(2);
    list_->setHeaderLabels({FromCp932(t.calibrateExclude), FromCp932(t.calibrateRows)});
    list_->setRootIsDecorated(false);
    list_->setUniformRowHeights(true);
    // Row i stands for candidates_[i]. Sorting the list or leaving out a candidate here would give
    // ticks to the wrong excludes in Candidates().
    for (const CandidateExclude& c : candidates_) {
        auto* item = new QTreeWidgetItem(list_, {FromCp932(c.exclude), QString::number(c.rows)});
        // Setting the flags outright drops the item's default drag and drop flags, so a row cannot
        // be moved out of its place.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(0, c.ticked ? Qt::Checked : Qt::Unchecked);
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    }
    list_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    list_->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    if (list_->topLevelItemCount() > 0) list_->setCurrentItem(list_->topLevelItem(0));

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* save = buttons->addButton(FromCp932(t.calibrateSave), QDialogButtonBox::AcceptRole);
    save->setObjectName(QStringLiteral("cmdSave"));
    save->setDefault(true);
    QPushButton* cancel = buttons->addButton(FromCp932(t.editCancel), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(explain);
    layout->addWidget(list_);
    layout->addWidget(buttons);
    resize(640, 400);
}

// Works on a copy: candidates_ keeps the ticks as they were proposed, and calling this again reads
// the check boxes afresh. The second bound of the loop keeps a surplus row from writing past the
// copy.
std::vector<CandidateExclude> CalibrationDialog::Candidates() const {
    std::vector<CandidateExclude> out = candidates_;
    for (int i = 0; i < list_->topLevelItemCount() && i < static_cast<int>(out.size()); ++i) {
        out[static_cast<std::size_t>(i)].ticked =
            list_->topLevelItem(i)->checkState(0) == Qt::Checked;
    }
    return out;
}

}  // namespace tolmi
