#include "ui/DiffNavigator.h"

#include <QAbstractItemView>
#include <QClipboard>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <algorithm>

#include "ui/DiffRoles.h"

namespace tolmi {

DiffNavigator::DiffNavigator(QAbstractItemView* view) : QObject(view), view_(view) {
    view_->installEventFilter(this);
    CountChanges();
    // The view's model and selection are set before it is given a navigator.
    if (QAbstractItemModel* model = view_->model()) {
        connect(model, &QAbstractItemModel::modelReset, this, &DiffNavigator::CountChanges);
        connect(model, &QAbstractItemModel::layoutChanged, this, &DiffNavigator::CountChanges);
    }
    if (QItemSelectionModel* selection = view_->selectionModel()) {
        connect(selection, &QItemSelectionModel::currentRowChanged, this,
                &DiffNavigator::positionChanged);
    }
}

void DiffNavigator::CountChanges() {
    changes_.clear();
    const QAbstractItemModel* model = view_->model();
    if (model != nullptr) {
        const int rows = model->rowCount();
        for (int row = 0; row < rows; ++row) {
            if (!model->index(row, 0).data(DiffChangedRole).toBool()) continue;
            if (!changes_.empty() && changes_.back().second == row - 1) {
                changes_.back().second = row;
            } else {
                changes_.emplace_back(row, row);
            }
        }
    }
    emit positionChanged();
}

int DiffNavigator::CurrentRow() const {
    const QModelIndex current = view_->currentIndex();
    return current.isValid() ? current.row() : -1;
}

int DiffNavigator::CurrentChange() const {
    const int row = CurrentRow();
    // The first change that does not end above the row.
    auto it = std::lower_bound(changes_.begin(), changes_.end(), row,
                               [](const std::pair<int, int>& c, int r) { return c.second < r; });
    if (it == changes_.end() || it->first > row) return 0;
    return static_cast<int>(it - changes_.begin()) + 1;
}

bool DiffNavigator::Next() {
    const int row = CurrentRow();
    auto it = std::upper_bound(changes_.begin(), changes_.end(), row,
                               [](int r, const std::pair<int, int>& c) { return r < c.first; });
    if (it == changes_.end()) return false;
    ShowRow(it->first);
    return true;
}

bool DiffNavigator::Previous() {
    const int row = CurrentRow();
    // The last change that begins above the row: inside a change, its own first row.
    auto it = std::lower_bound(changes_.begin(), changes_.end(), row,
                               [](const std::pair<int, int>& c, int r) { return c.first < r; });
    if (it == changes_.begin()) return false;
    ShowRow(std::prev(it)->first);
    return true;
}

void DiffNavigator::ShowRow(int row) {
    const QAbstractItemModel* model = view_->model();
    if (model == nullptr || row < 0 || row >= model->rowCount()) return;
    const QModelIndex index = model->index(row, 0);
    // Current but not selected, so the line keeps its look; the arrow keys go on from it,
    // and Ctrl+C copies it.
    view_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::Clear);
    // A few lines of what comes before stay in view above it.
    view_->scrollTo(index, QAbstractItemView::PositionAtCenter);
}

QString DiffNavigator::SelectedText() const {
    const QAbstractItemModel* model = view_->model();
    if (model == nullptr) return {};
    std::vector<int> rows;
    for (const QModelIndex& index : view_->selectionModel()->selectedRows()) rows.push_back(index.row());
    if (rows.empty() && CurrentRow() >= 0) rows.push_back(CurrentRow());
    std::sort(rows.begin(), rows.end());
    QStringList lines;
    for (int row : rows) lines << model->index(row, 0).data(DiffCopyTextRole).toString();
    return lines.join(u'\n');
}

void DiffNavigator::Copy() const {
    if (view_->selectionModel()->selectedRows().isEmpty() && CurrentRow() < 0) return;
    QGuiApplication::clipboard()->setText(SelectedText());
}

bool DiffNavigator::eventFilter(QObject* watched, QEvent* event) {
    // The view's own copy would take the current cell alone: a line number.
    if (watched == view_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy)) {
        Copy();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace tolmi
