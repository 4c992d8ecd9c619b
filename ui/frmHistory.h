#pragma once

#include <QDialog>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "app/KeptRunCommands.h"
#include "app/MainWindowModel.h"
#include "store/StoreServices.h"
#include "store/RunHistory.h"

class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace tolmi {

// 監視の履歴: the runs of a history, newest first, each with its start and stop, its field,
// its counts, its pin and its note; a damaged run shown as damaged and left alone. A run is
// opened into the main window (while no run is under way), two are compared, one is
// deleted, pinned, noted or its report copied. The hook's history is only read: no delete,
// no pin, no note.
class frmHistory : public QDialog {
    Q_OBJECT

  public:
    enum Column { Start, Stop, Field, Added, Deleted, Updated, Pinned, Note, ColumnCount };

    frmHistory(HistorySource source, MainWindowModel& model, StoreServices& services,
               QWidget* parent = nullptr);
    ~frmHistory() override;

    // The run the user opened, once the window has closed for it.
    std::optional<std::uint32_t> Chosen() const { return chosen_; }
    // The runs deleted while the window was open.
    const std::vector<std::uint32_t>& DeletedRuns() const { return deleted_; }
    bool ReadOnly() const { return source_ == HistorySource::System; }

  protected:
    void changeEvent(QEvent* event) override;

  private:
    void Retranslate();
    void Reload();
    void UpdateButtons();
    // The runs selected that can be read, oldest first.
    std::vector<const HistoryRun*> SelectedWholeRuns() const;
    std::vector<const HistoryRun*> SelectedRuns() const;
    const HistoryRun* RunOf(const QTreeWidgetItem* item) const;
    void ItemChanged(QTreeWidgetItem* item, int column);
    void Open();
    void Compare();
    void DeleteRun();
    void CopyReport();
    void TogglePin();
    void EditNote();
    bool Say(const FileOutcome& outcome);

    HistorySource source_;
    MainWindowModel& model_;
    StoreServices& services_;
    std::shared_ptr<CompressedFiles> files_;
    std::unique_ptr<RunHistory> history_;
    HistoryIndex index_;
    std::optional<std::uint32_t> chosen_;
    std::vector<std::uint32_t> deleted_;
    bool filling_ = false;

    QLabel* lblHint_;
    QTreeWidget* lstRuns_;
    QPushButton* cmdOpen_;
    QPushButton* cmdCompare_;
    QPushButton* cmdDelete_;
    QPushButton* cmdCopy_;
    QPushButton* cmdPin_;
    QPushButton* cmdNote_;
    QPushButton* cmdClose_;
};

}  // namespace tolmi
