#pragma once

#include <QObject>
#include <QString>
#include <utility>
#include <vector>

class QAbstractItemView;

namespace tolmi {

// What the diff window's keys do on one of its views: the next and the previous change
// (runs of rows the model marks with DiffChangedRole), where the current row stands among
// them, and Ctrl+C of the selected rows' text (DiffCopyTextRole). A view is hooked in by
// giving it a navigator; the window asks the one of the view it shows.
class DiffNavigator final : public QObject {
    Q_OBJECT
  public:
    // Belongs to `view`, whose model and selection it reads.
    explicit DiffNavigator(QAbstractItemView* view);

    QAbstractItemView* View() const { return view_; }

    int ChangeCount() const { return static_cast<int>(changes_.size()); }
    // The change (from 1) the current row lies in; 0 when it lies in none.
    int CurrentChange() const;
    // The first row of the next or the previous change made current and brought into view;
    // false, and nothing moved, when there is none.
    bool Next();
    bool Previous();
    // Row `row` made current (the selection cleared) and shown in the middle of the view.
    void ShowRow(int row);

    // The text of the selected rows, else of the current row, one line each in the rows'
    // order.
    QString SelectedText() const;
    // The same onto the clipboard; nothing when no row is current.
    void Copy() const;

  signals:
    // The current row moved, or the changes were counted anew.
    void positionChanged();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void CountChanges();
    int CurrentRow() const;

    QAbstractItemView* view_;
    // Each change by its first and last row.
    std::vector<std::pair<int, int>> changes_;
};

}  // namespace tolmi
