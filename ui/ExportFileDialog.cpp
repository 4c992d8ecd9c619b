/*
 * Runs a save dialog and turns its answer into a path and a format. One table of offers ties each
 * filter to its format and ending, and the filter list is built from it in the same order, so an
 * index into one serves for the other.
 */
#include "ui/ExportFileDialog.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QStringList>
#include <vector>

#include "app/HistoryTexts.h"
#include "platform/qt/QtText.h"

namespace tolmi {

std::optional<ExportChoice> ChooseExportFile(QWidget* parent, bool comparison,
                                             const QString& suggestedName) {
    const HistoryTexts& t = HT();
    struct Offer {
        QString filter;
        ExportFormat format;
        const char* ending;
    };
    std::vector<Offer> offers = {
        {FromCp932(t.filterText), ExportFormat::Text, ".txt"},
        {FromCp932(t.filterJson), ExportFormat::Json, ".json"},
        {FromCp932(t.filterHtml), ExportFormat::Html, ".html"},
    };
    if (!comparison) offers.push_back({FromCp932(t.filterDiff), ExportFormat::UnifiedDiff, ".diff"});
    QStringList filters;
    for (const Offer& offer : offers) filters << offer.filter;

    QFileDialog dialog(parent, FromCp932(t.exportTitle));
    dialog.setObjectName(QStringLiteral("ExportFileDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(filters);
    dialog.setDirectory(QDir::homePath());
    dialog.selectFile(suggestedName);
    // The empty test also guards the front() below.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;

    ExportChoice choice;
    QString path = dialog.selectedFiles().front();
    // indexOf gives -1 for a filter that is not in the list; the first offer, text, is then used.
    const qsizetype chosen = filters.indexOf(dialog.selectedNameFilter());
    const Offer& offer = offers[static_cast<std::size_t>(chosen < 0 ? 0 : chosen)];
    std::optional<ExportFormat> byName = FormatOfName(QFile::encodeName(path).toStdString());
    // Leaving the patch out of the filters is not enough, since the user can still type its
    // ending. In a comparison, a.diff read as UnifiedDiff under the text filter becomes a.diff.txt
    // and is written as text.
    if (byName && (!comparison || *byName != ExportFormat::UnifiedDiff)) {
        choice.format = *byName;
    } else {
        choice.format = offer.format;
        path += QLatin1String(offer.ending);
    }
    // Encoded again from path, which may have gained an ending since the name was examined.
    choice.hostPath = QFile::encodeName(path).toStdString();
    return choice;
}

}  // namespace tolmi
