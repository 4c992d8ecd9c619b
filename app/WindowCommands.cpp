#include "app/WindowCommands.h"

#include <cstddef>
#include <optional>
#include <string_view>

#include "platform/Text.h"

namespace tolmi {

namespace {

// The selected row, when it is an added row whose file is still there to delete.
std::optional<std::size_t> SelectedAddedRow(const MainWindowModel& model) {
    const StatusRows& rows = model.lstStatusRows;
    if (model.selectedRowIndex < 0 ||
        static_cast<std::size_t>(model.selectedRowIndex) >= rows.size()) {
        return std::nullopt;
    }
    const auto i = static_cast<std::size_t>(model.selectedRowIndex);
    if (rows.Kind(i) != RowKind::Added || rows.Marked(i)) return std::nullopt;
    return i;
}

}  // namespace

void UpdateStartButton(MainWindowModel& model) {
    model.cmdOnOffEnabled = !text::TrimRight(model.cboSchDirText).empty();
}

void SelectRow(MainWindowModel& model, int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= model.lstStatusRows.size()) {
        model.selectedRowIndex = -1;
        model.selectedRowText.clear();
        model.cmdDelEnabled = false;
        return;
    }
    model.selectedRowIndex = index;
    model.selectedRowText = model.lstStatusRows.Text(static_cast<std::size_t>(index));
    model.cmdDelEnabled = SelectedAddedRow(model).has_value();
}

void DeleteAddedFile(MainWindowModel& model, Services& services) {
    const std::optional<std::size_t> row = SelectedAddedRow(model);
    if (!row) return;
    const std::string path = model.dirPart + model.lstStatusRows.Name(*row);
    int answer = services.messageBox.Show(
        T().confirmDelete + "\n" + path, mb::kOkCancel | mb::kIconExclamation | mb::kDefaultButton2,
        T().confirmDeleteTitle);
    if (answer != mb::kIdOk) return;

    // Each row keeps the host file it was built from; two rows may show one name
    // (Setup.ini and setup.ini), so the name alone never decides.
    std::string error;
    if (!FileSystem::DeleteHostFile(model.lstStatusRows.HostPath(*row), &error)) {
        services.messageBox.Show(T().deleteFailed + "\n" + path + "\n" + error,
                                 mb::kIconExclamation);
        return;
    }

    model.lstStatusRows.Mark(*row);
    model.selectedRowText = model.lstStatusRows.Text(*row);
    model.cmdDelEnabled = false;
}

void TimeReport(const MainWindowModel& model, Services& services) {
    if (model.idle) {
        if (model.stopTime.empty()) return;
        services.messageBox.Show(T().lastStopWas + "\n" + model.stopTime + T().wasSuffix, mb::kOk,
                                 T().reportTitle);
    } else {
        services.messageBox.Show(T().startWas + "\n" + model.startTime + T().isSuffix, mb::kOk,
                                 T().reportTitle);
    }
}

void ToggleTick(MenuItemModel& item) {
    if (item.enabled) item.checked = !item.checked;
}

void CopyToClipboard(const MainWindowModel& model, Services& services) {
    const StatusRows& rows = model.lstStatusRows;
    std::string all;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        all += rows.Text(i);
        all += "\r\n";
    }
    services.clipboard.SetText(all);
}

void HelpContents(Services& services) {
    services.help.WinHelp(HelpViewer::HELP_INDEX, 0);
}

void AboutMessage(Services& services) {
    services.messageBox.Show(T().aboutText, mb::kOk, T().aboutTitle);
}

}  // namespace tolmi
