/*
 * Turns report rows into views and back: Of borrows the strings of a row, and Row copies them into
 * a row that stands alone, completing the host path and the listed text where the view holds them
 * in short form.
 */
#include "monitor/ReportRowView.h"

#include "monitor/RowKind.h"
#include "platform/HostPath.h"

namespace tolmi {

ReportRowView ReportRowView::Of(const ReportRow& row) {
    ReportRowView v{};
    v.kind = row.kind;
    v.done = row.done;
    v.contentOnly = row.contentOnly;
    v.exactName = row.exactName;
    v.name = row.name;
    v.time = row.time;
    v.mtimeNs = row.mtimeNs;
    v.host = row.hostPath;
    v.text = row.text;
    return v;
}

std::string ReportRowView::HostPath(const std::string& hostDir) const {
    // A leading slash marks a full path. Anything else is taken as lying below `hostDir`, so a
    // view of a kept run needs the directory of that same run here.
    if (!host.empty() && host.front() == '/') return std::string(host);
    return hostpath::Child(hostDir, host);
}

ReportRow ReportRowView::Row(const std::string& hostDir) const {
    ReportRow row;
    row.kind = kind;
    row.done = done;
    row.contentOnly = contentOnly;
    row.exactName = exactName;
    row.name = name;
    row.time = time;
    row.mtimeNs = mtimeNs;
    row.hostPath = HostPath(hostDir);
    row.text = text.empty() ? FormedRowText(kind, name, time) : std::string(text);
    return row;
}

std::vector<ReportRowView> ViewsOf(const std::vector<ReportRow>& rows) {
    std::vector<ReportRowView> views;
    views.reserve(rows.size());
    for (const ReportRow& row : rows) views.push_back(ReportRowView::Of(row));
    return views;
}

std::string FormedRowText(RowKind kind, std::string_view name, std::string_view time) {
    std::string text = KindWord(kind);
    text += '\t';
    text += name;
    text += '\t';
    text += time;
    return text;
}

}  // namespace tolmi
