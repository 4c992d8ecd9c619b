#pragma once

#include <QAbstractTableModel>
#include <QPalette>
#include <cstdint>
#include <span>
#include <vector>

#include "monitor/ReportComparison.h"
#include "monitor/ReportRowView.h"
#include "monitor/RunReport.h"

namespace tolmi {

// The lines of a comparison of two runs as the comparison window's list shows them: the
// code's mark, each run's kind and time on either side of the name, the line tinted by its
// code. Only the lines of the codes let through are rows.
class ComparisonLineModel final : public QAbstractTableModel {
    Q_OBJECT
  public:
    enum Column { Code, KindA, TimeA, Name, KindB, TimeB, ColumnCount };

    // The rows and the comparison must outlive the model.
    ComparisonLineModel(const ReportComparison& comparison, std::span<const ReportRowView> a,
                        std::span<const ReportRowView> b, QObject* parent = nullptr);

    // The codes shown, one bit per code (1 << CompareCode).
    static constexpr unsigned Bit(CompareCode code) { return 1u << static_cast<unsigned>(code); }
    static constexpr unsigned kAll = 0x1F;
    static constexpr unsigned kChanged = kAll & ~(1u << static_cast<unsigned>(CompareCode::Same));
    void SetShown(unsigned codes);
    unsigned Shown() const { return shown_; }

    // The comparison's line shown in `row`.
    const ComparisonLine& Line(int row) const;

    // The tint of a code's lines, from the palette's own base; none for "=".
    static QColor Background(CompareCode code, const QPalette& palette);
    void SetPalette(const QPalette& palette);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

  private:
    const ReportComparison& comparison_;
    std::span<const ReportRowView> a_;
    std::span<const ReportRowView> b_;
    unsigned shown_ = kChanged;
    std::vector<std::uint32_t> rows_;  // the lines shown
    QPalette palette_;
};

// The words of a code for a reader: its mark and what it means (CP932).
std::string CodeMeaning(CompareCode code);

}  // namespace tolmi
