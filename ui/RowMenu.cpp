#include "ui/RowMenu.h"

#include <QAction>
#include <QMenu>

#include "monitor/Texts.h"
#include "platform/qt/QtText.h"

namespace tolmi {

RowChoice ChooseRowAction(QWidget* parent, const RowActions& can, const QPoint& globalPos) {
    QMenu menu(parent);
    menu.setObjectName(QStringLiteral("mnuRow"));
    QAction* show = menu.addAction(FromCp932(T().ctxShowDiff));
    show->setObjectName(QStringLiteral("mnuRowShowDiff"));
    show->setEnabled(can.showChange);
    QAction* undo = menu.addAction(FromCp932(T().ctxUndo));
    undo->setObjectName(QStringLiteral("mnuRowUndo"));
    undo->setEnabled(can.undo);
    QAction* remove = menu.addAction(FromCp932(T().ctxDelete));
    remove->setObjectName(QStringLiteral("mnuRowDelete"));
    remove->setEnabled(can.remove);
    QAction* chosen = menu.exec(globalPos);
    if (chosen == show) return RowChoice::ShowChange;
    if (chosen == undo) return RowChoice::Undo;
    if (chosen == remove) return RowChoice::Delete;
    return RowChoice::None;
}

}  // namespace tolmi
