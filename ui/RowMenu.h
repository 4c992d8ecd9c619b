#pragma once

#include <QPoint>

#include "store/RunUndo.h"

class QWidget;

namespace tolmi {

enum class RowChoice { None, ShowChange, Undo, Delete, ShowContent };

// The context menu of a report row at `globalPos`: 変更内容の表示, 元に戻す, 削除 and 内容の
// 表示, each enabled as `can` says. What the user chose; None when the menu was closed. The menu is
// the list's (`list`), named for screen readers; opened from the keyboard it starts on its
// first item that can be chosen, which a screen reader then reads out.
RowChoice ChooseRowAction(QWidget* list, const RowActions& can, const QPoint& globalPos,
                          bool byKeyboard);

}  // namespace tolmi
