#pragma once

#include <QString>
#include <optional>
#include <string>

#include "app/ReportExport.h"

class QWidget;

namespace tolmi {

// Where a report is written, and in which form.
struct ExportChoice {
    std::string hostPath;
    ExportFormat format = ExportFormat::Text;
};

// Asks with a file dialog: the form from the file's ending, else from the filter chosen (whose
// ending the name then gets). A comparison offers no patch. nullopt when the user cancels.
std::optional<ExportChoice> ChooseExportFile(QWidget* parent, bool comparison,
                                             const QString& suggestedName);

}  // namespace tolmi
