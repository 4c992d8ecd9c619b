#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "monitor/RunReport.h"

namespace tolmi {

// One row of a report seen through views, for the readers that go through many rows once
// (a comparison, its exports): a row of a RunReport, or of a kept run read as one buffer of
// text, without a string of its own. Valid while what it looks at lives. Whoever forms one
// sets every field: a reader of a hundred thousand rows lays them out without a pass of its
// own over the memory first.
struct ReportRowView {
    RowKind kind;
    bool done;
    bool contentOnly;
    bool exactName;
    std::string_view name;  // CP932: the lower-cased DOS name, as listed
    std::string_view time;  // "yy/mm/dd hh:nn:ss" as listed
    std::int64_t mtimeNs;
    // The host file: its full path, or its path below the run's host directory.
    std::string_view host;
    // CP932: the row as listed; empty for the row its kind, name and time form.
    std::string_view text;

    static ReportRowView Of(const ReportRow& row);
    // The host file's full path, in a run that watched `hostDir`.
    std::string HostPath(const std::string& hostDir) const;
    // The row as a value of its own.
    ReportRow Row(const std::string& hostDir) const;
};

// Views of every row, in order.
std::vector<ReportRowView> ViewsOf(const std::vector<ReportRow>& rows);

// The row as the list forms it of its kind, name and time (CP932).
std::string FormedRowText(RowKind kind, std::string_view name, std::string_view time);

}  // namespace tolmi
