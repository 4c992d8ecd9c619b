#pragma once

#include <QObject>
#include <functional>

#include "app/KeptRunCommands.h"
#include "app/MainWindowModel.h"
#include "app/WindowView.h"
#include "store/StoreServices.h"
#include "store/RunUndo.h"

class QAction;
class QMenu;
class QWidget;

namespace tolmi {

class DiffWindows;
class frmCompare;
class frmDiff;

// The main window's items for kept runs (監視の履歴, 報告を書き出す, システムの変更履歴) and
// the look of a kept run shown in its list: rows that offer their diff from the run's own
// copies and nothing else.
class KeptRunItems : public QObject {
    Q_OBJECT

  public:
    // Runs a command of the window and shows the model's view again.
    using RunCommand = std::function<void(const std::function<void()>&)>;

    // Adds the items to `menu`, where the menu is built now.
    KeptRunItems(QMenu* menu, MainWindowModel& model, StoreServices& services, QWidget* window,
                 RunCommand run);

    void Retranslate();
    void Refresh(const WindowView& view);

    // What a row of the kept run shown offers: its diff alone, when the run kept its copy.
    RowActions ActionsOf(std::size_t row) const;
    // The diff window of that row, between its copies at the start and at the stop.
    frmDiff* ShowRowChange(std::size_t row, DiffWindows& diffs);

    void ShowHistory(HistorySource source);
    void ExportReport();
    // The comparison window of the two newest runs of the own history, shown beside the main
    // window (for the documentation's picture); nullptr when they cannot be compared.
    frmCompare* CompareNewestRuns();

  private:
    MainWindowModel& model_;
    StoreServices& services_;
    QWidget* window_;
    RunCommand run_;
    QAction* mnuHistory_;
    QAction* mnuExport_;
    QAction* mnuSystemHistory_;
};

}  // namespace tolmi
