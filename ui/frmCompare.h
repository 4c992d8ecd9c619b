#pragma once

#include <QDialog>
#include <memory>

#include "app/ComparedRuns.h"
#include "app/MainWindowModel.h"
#include "monitor/ReportComparison.h"
#include "store/StoreServices.h"

class QComboBox;
class QLabel;
class QPushButton;
class QTreeView;

namespace tolmi {

class ComparisonLineModel;
class frmDiff;

// 実行の比較: two kept runs A (the older) and B, name by name: each line's code, marked and
// tinted, each run's kind and time on either side of the name; the "=" lines hidden until
// the user asks for them; for a "~" or "≠" line whose file was kept at the stop of both runs,
// the diff of the two (its copy records read only then); the names updated in both offered
// as excludes; the comparison exported.
class frmCompare : public QDialog {
    Q_OBJECT

  public:
    // Whether two runs may be compared: runs of two directories are refused in a box.
    static bool Comparable(const ComparedRuns& runs, MessageBox& box);

    // `runs` stay alive as long as the window: its lines look into their rows.
    frmCompare(std::shared_ptr<const ComparedRuns> runs, const MainWindowModel& model,
               StoreServices& services, QWidget* parent = nullptr);
    ~frmCompare() override;

    const ReportComparison& Comparison() const { return runs_->Comparison(); }
    // The diff window of the line shown in `row`, when it has one; nullptr otherwise.
    frmDiff* ShowLineDiff(int row);

  protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void Retranslate();
    void FilterChosen();
    void UpdateButtons();
    bool LineHasDiff(int row) const;
    void OfferCandidates();
    void Export();

    std::shared_ptr<const ComparedRuns> runs_;
    const MainWindowModel& model_;
    StoreServices& services_;

    QLabel* lblRunA_;
    QLabel* lblRunB_;
    QLabel* lblWarnings_;
    QLabel* lblFilter_;
    QComboBox* cboFilter_;
    QLabel* lblCounts_;
    QTreeView* lstCompare_;
    ComparisonLineModel* lines_;
    QPushButton* cmdDiff_;
    QPushButton* cmdCandidates_;
    QPushButton* cmdExport_;
    QPushButton* cmdClose_;
};

}  // namespace tolmi
