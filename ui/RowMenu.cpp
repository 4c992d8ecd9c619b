/*
 * Builds the row menu, runs it and turns the chosen action into a RowChoice. The menu lives on the
 * stack, so the action pointers are compared before it is destroyed.
 */
#include "ui/RowMenu.h"

#include <QAction>
#include <QMenu>

#include "monitor/Texts.h"
#include "platform/qt/QtText.h"

namespace tolmi {

RowChoice ChooseRowAction(QWidget* list, const RowActions& can, const QPoint& globalPos,
                          bool byKeyboard) {
    QMenu menu(list);
    menu.setObjectName(QStringLiteral("mnuRow"));
    menu.setAccessibleName(FromCp932(T().rowMenuName));
    QAction* show = menu.addAction(FromCp932(T().ctxShowDiff));
    show->setObjectName(QStringLiteral("mnuRowShowDiff"));
    show->setEnabled(can.showChange);
    QAction* undo = menu.addAction(FromCp932(T().ctxUndo));
    undo->setObjectName(QStringLiteral("mnuRowUndo"));
    undo->setEnabled(can.undo);
    QAction* remove = menu.addAction(FromCp932(T().ctxDelete));
    remove->setObjectName(QStringLiteral("mnuRowDelete"));
    remove->setEnabled(can.remove);
    QAction* content = menu.addAction(FromCp932(T().ctxShowContent));
    content->setObjectName(QStringLiteral("mnuRowShowContent"));
    content->setEnabled(can.showContent);
    if (byKeyboard) {
        // Items come in the order they were added: with show disabled and undo enabled, undo is
        // highlighted. When no item is enabled, none is.
        for (QAction* item : menu.actions()) {
            if (item->isEnabled()) {
                menu.setActiveAction(item);
                break;
            }
        }
    }
    // Blocks until the menu closes and gives null when nothing was chosen, which matches none of
    // the four actions and so ends in None.
    QAction* chosen = menu.exec(globalPos);
    if (chosen == show) return RowChoice::ShowChange;
    if (chosen == undo) return RowChoice::Undo;
    if (chosen == remove) return RowChoice::Delete;
    if (chosen == content) return RowChoice::ShowContent;
    return RowChoice::None;
}

}  // namespace tolmi
