/*
 * Derives what the window says and offers about an installer run from the model alone, changing
 * nothing. Row generations tie the wait and its outcome to the rows they belong to.
 */
#include "app/InstallerView.h"

#include "monitor/Texts.h"
#include "platform/Text.h"

namespace tolmi {

bool InstallerWaitShown(const MainWindowModel& model) {
    const Session& session = model.session;
    // A start or stop that replaces the rows ends the match: a wait begun at generation 7 no
    // longer shows at 8, even with the flag still set.
    return model.installer.waiting && !session.idle &&
           session.rows.RowsGeneration() == model.installer.runRows;
}

bool RunInstallerEnabled(const MainWindowModel& model) {
    const Session& session = model.session;
    return session.idle && !session.busy && !session.closed &&
           !text::TrimRight(model.input.patternText).empty();
}

std::vector<std::string> InstallerNotices(const MainWindowModel& model) {
    const Texts& t = T();
    const InstallerRunState& installer = model.installer;
    std::vector<std::string> notices;
    if (InstallerWaitShown(model)) notices.push_back(t.installerWaiting);
    // Zero is tested by itself because it stands for no rows, whatever the current generation is.
    if (installer.shownRows == 0 || installer.shownRows != model.session.rows.RowsGeneration())
        return notices;
    // A known end takes precedence over gaveUp, since a program the user stopped waiting for can
    // still report its end later.
    if (installer.end) {
        switch (installer.end->kind) {
            case ProgramEnd::Kind::Exited:
                notices.push_back(t.installerExited + std::to_string(installer.end->code));
                break;
            case ProgramEnd::Kind::Signalled:
                notices.push_back(t.installerSignalled + std::to_string(installer.end->code));
                break;
            case ProgramEnd::Kind::Unknown:
                notices.push_back(t.installerEndUnknown);
                break;
        }
    } else if (installer.gaveUp) {
        notices.push_back(t.installerGaveUp);
    }
    if (installer.unsettled) notices.push_back(t.installerNotSettled);
    return notices;
}

}  // namespace tolmi
