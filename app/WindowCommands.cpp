#include "app/WindowCommands.h"

#include <cstddef>
#include <string_view>

#include "platform/Text.h"

namespace tolmi {

namespace {

constexpr char kTab = '\t';

bool StartsWith(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

// The field of a report row between its first and its second tab.
std::string_view NameField(std::string_view row) {
    std::size_t first = row.find(kTab);
    if (first == std::string_view::npos) return {};
    std::string_view rest = row.substr(first + 1);
    return rest.substr(0, rest.find(kTab));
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
    model.selectedRowText = model.lstStatusRows[static_cast<std::size_t>(index)];
    model.cmdDelEnabled = StartsWith(model.selectedRowText, T().kindAdded);
}

std::optional<std::string> AddedRowHostPath(const MainWindowModel& model) {
    // The report keeps, in step with its rows, the host file each row was built from; two
    // rows may show one name (Setup.ini and setup.ini), so the name alone never decides.
    const auto& rows = model.lstStatusRows;
    const auto& hostPaths = model.lstStatusHostPaths;
    if (model.selectedRowIndex < 0 || hostPaths.size() != rows.size() ||
        static_cast<std::size_t>(model.selectedRowIndex) >= rows.size()) {
        return std::nullopt;
    }
    return hostPaths[static_cast<std::size_t>(model.selectedRowIndex)];
}

void DeleteAddedFile(MainWindowModel& model, Services& services) {
    if (!StartsWith(model.selectedRowText, T().kindAdded)) return;
    const std::string path = model.dirPart + text::Lower(NameField(model.selectedRowText));
    int answer = services.messageBox.Show(
        T().confirmDelete + "\n" + path, mb::kOkCancel | mb::kIconExclamation | mb::kDefaultButton2,
        T().confirmDeleteTitle);
    if (answer != mb::kIdOk) return;

    std::string error;
    std::optional<std::string> hostPath = AddedRowHostPath(model);
    bool deleted = false;
    if (!hostPath) {
        // Only a report that no longer matches its snapshot gets here; guessing a file by
        // its name could reach a different one, so nothing is deleted.
        error = T().deleteLost;
    } else {
        deleted = FileSystem::DeleteHostFile(*hostPath, &error);
    }
    if (!deleted) {
        services.messageBox.Show(T().deleteFailed + "\n" + path + "\n" + error,
                                 mb::kIconExclamation);
        return;
    }

    std::string marked = T().deletedMark + model.selectedRowText.substr(T().kindAdded.size());
    model.selectedRowText = marked;
    model.lstStatusRows[static_cast<std::size_t>(model.selectedRowIndex)] = marked;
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
    std::size_t size = 0;
    for (const std::string& row : model.lstStatusRows) size += row.size() + 2;
    std::string all;
    all.reserve(size);
    for (const std::string& row : model.lstStatusRows) {
        all += row;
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
