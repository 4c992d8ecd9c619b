/*
 * Picks an export format from a file name, renders a run's report or a comparison of two runs in
 * it, and puts the bytes on disk. Rendering returns the whole output as one string, so it is
 * complete before the file is opened. WriteExportFile reports failure through its result and an
 * optional error string; ExportToFile wraps it and turns that string into a message box.
 */
#include "app/ReportExport.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "app/HistoryTexts.h"
#include "monitor/ComparisonExport.h"
#include "monitor/ReportJson.h"
#include "monitor/ReportText.h"
#include "platform/ErrorText.h"
#include "platform/ReplaceFile.h"
#include "platform/Text.h"
#include "store/ReportHtml.h"
#include "store/UnifiedDiff.h"

namespace tolmi {

std::optional<ExportFormat> FormatOfName(std::string_view hostPath) {
    // Only the last dot after the last slash counts: "/a.json/report" has none and gives nullopt.
    // A leading dot marks no ending, so ".json" gives nullopt too, while "Run.1.HTM" is lowered to
    // "htm" and gives Html.
    const std::size_t slash = hostPath.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? hostPath : hostPath.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return std::nullopt;
    const std::string ending = text::Lower(std::string(name.substr(dot + 1)));
    if (ending == "txt") return ExportFormat::Text;
    if (ending == "json") return ExportFormat::Json;
    if (ending == "html" || ending == "htm") return ExportFormat::Html;
    if (ending == "diff" || ending == "patch") return ExportFormat::UnifiedDiff;
    return std::nullopt;
}

std::string ReportExportBytes(ExportFormat format, const RunReport& report,
                              const RowContentsOf& contents) {
    switch (format) {
        case ExportFormat::Text:
            return ReportPlainText(report);
        case ExportFormat::Json:
            return ReportJson(report);
        case ExportFormat::Html:
            return ReportHtml(report, contents);
        case ExportFormat::UnifiedDiff:
            break;
    }
    return UnifiedDiff(report, contents);
}

std::string ComparisonExportBytes(ExportFormat format, const ReportComparison& comparison,
                                  const RunReport& a, const RunReport& b,
                                  const RowContentsOf& contentsA, const RowContentsOf& contentsB) {
    switch (format) {
        case ExportFormat::Json:
            return ComparisonJson(comparison, a, b);
        case ExportFormat::Html:
            return ComparisonHtml(comparison, a, b, contentsA, contentsB);
        case ExportFormat::Text:
        case ExportFormat::UnifiedDiff:
            break;
    }
    return ComparisonText(comparison, a, b);
}

bool WriteExportFile(const std::string& hostPath, std::string_view bytes, std::string* error) {
    // The code comes in by value, so errno is read before ErrorText runs; a failure that left 0 is
    // told as EIO.
    auto fail = [error](int err) {
        if (error) *error = ErrorText(err != 0 ? err : EIO);
        return false;
    };
    if (hostPath.empty() || hostPath.back() == '/') return fail(EISDIR);
    ReplaceFile file(hostPath);
    if (!file.opened()) return fail(file.error());
    std::size_t done = 0;
    // write may take fewer bytes than asked: of 10, a first call that takes 4 leaves 6 to send
    // from offset 4. An interrupted call is retried, while a result of 0 is told as a full disk,
    // since retrying it might never end. Empty bytes skip the loop and go straight to the commit.
    while (done < bytes.size()) {
        const ssize_t n = ::write(file.fd(), bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return fail(n < 0 ? errno : ENOSPC);
        done += static_cast<std::size_t>(n);
    }
    // The temporary is the user's alone until renamed; the report it becomes is for handing on.
    if (::fchmod(file.fd(), 0644) != 0) return fail(errno);
    if (!file.Commit()) return fail(errno);
    return true;
}

bool ExportToFile(const std::string& hostPath, std::string_view bytes, MessageBox& box) {
    std::string why;
    if (WriteExportFile(hostPath, bytes, &why)) return true;
    box.Show(HT().exportFailed + "\n" + text::FromUtf8(hostPath) + "\n" + why,
             mb::kOk + mb::kIconExclamation);
    return false;
}

}  // namespace tolmi
