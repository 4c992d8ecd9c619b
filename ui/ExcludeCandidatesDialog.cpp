/*
 * Shows the candidates as a checkable list and gives them back with the ticks as they stand. The
 * constructor fills the list from its own copy of the candidates, and Chosen reads the check
 * states back by position. The dialog itself writes nothing: the caller looks at the result of the
 * dialog and then at Chosen.
 */
#include "ui/ExcludeCandidatesDialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/HistoryTexts.h"
#include "platform/qt/QtText.h"

namespace tolmi {

ExcludeCandidatesDialog::ExcludeCandidatesDialog(std::vector<CandidateExclude> candidates,
                                                 const std::string& scope, QWidget* parent)
    : QDialog(parent), candidates_(std::move(candidates)) {
    const HistoryTexts& t = HT();
    setObjectName(QStringLiteral("ExcludeCandidates"));
    setWindowTitle(FromCp932(t.candidatesTitle));
    // The scope is joined on before the conversion, so its bytes are read in the same encoding as
    // the text around it.
    auto* label = new QLabel(FromCp932(t.candidatesText + "[" + scope + "]"), this);
    label->setObjectName(QStringLiteral("lblCandidates"));
    label->setWordWrap(true);
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("lstCandidates"));
    // Items go in in the order of candidates_, so list row i is candidate i. Chosen depends on
    // this: sorting or filtering the list would put ticks on the wrong candidates.
    for (const CandidateExclude& c : candidates_) {
        auto* item = new QListWidgetItem(FromCp932(c.exclude), list_);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(c.ticked ? Qt::Checked : Qt::Unchecked);
    }
    label->setBuddy(list_);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* save = buttons->addButton(FromCp932(t.cmdSaveCandidates), QDialogButtonBox::AcceptRole);
    save->setObjectName(QStringLiteral("cmdSave"));
    save->setDefault(true);
    QPushButton* cancel = buttons->addButton(FromCp932(t.cmdCancel), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(list_);
    layout->addWidget(buttons);
    resize(520, 360);
}

// Works on a copy, so candidates_ keeps the ticks it was given. With three ticked candidates and
// the second unticked by the user, all three come back, ticked true, false, true; unticked ones
// are not dropped.
std::vector<CandidateExclude> ExcludeCandidatesDialog::Chosen() const {
    std::vector<CandidateExclude> chosen = candidates_;
    for (int i = 0; i < list_->count() && i < static_cast<int>(chosen.size()); ++i)
        chosen[static_cast<std::size_t>(i)].ticked = list_->item(i)->checkState() == Qt::Checked;
    return chosen;
}

}  // namespace tolmi
