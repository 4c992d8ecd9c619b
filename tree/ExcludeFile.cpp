/*
 * Reads and extends a text file of exclude patterns grouped under bracketed headings. Read and
 * SaveLocked both take their raw lines from Lines: Read turns them into rules while carrying the
 * current heading's scope along, and SaveLocked edits the list and hands the whole text to
 * CompressedFiles. Save has to hold the lock on the current file before SaveLocked reads it, or
 * two copies could each write back a list without the other's additions.
 */
#include "tree/ExcludeFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <variant>

#include "platform/ErrorText.h"
#include "platform/HostHandles.h"
#include "platform/LineReader.h"
#include "platform/Text.h"
#include "tree/TreeTexts.h"

namespace tolmi {

namespace {

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

bool IsHeading(std::string_view line) {
    // The size check keeps a lone "[" from counting as a heading; "[]" does count, and its scope
    // is empty.
    return line.size() >= 2 && line.front() == '[' && line.back() == ']';
}

// The scope a heading names, as the rules hold it: lower-cased, ending in its separator.
std::string ScopeOf(std::string_view heading) {
    // "[ C:\Work ]" gives "c:\work\", while "[~/Src]" gives "~/src/": the first character decides
    // which separator is added.
    std::string scope = text::Lower(Trim(heading.substr(1, heading.size() - 2)));
    if (!scope.empty() && !text::EndsInSeparator(scope)) {
        scope += (scope.front() == '/' || scope.front() == '~') ? '/' : '\\';
    }
    return scope;
}

bool SameScope(std::string_view a, std::string_view b) {
    // The brackets are put back so that both sides go through ScopeOf, making "C:\Work" and
    // "c:\work\" equal.
    return ScopeOf("[" + std::string(a) + "]") == ScopeOf("[" + std::string(b) + "]");
}

}  // namespace

ExcludeFile::ExcludeFile(std::string hostPath) : hostPath_(std::move(hostPath)) {}

bool ExcludeFile::Lines(std::vector<std::string>& lines, bool& exists, std::string& error) const {
    lines.clear();
    struct stat st;
    // lstat does not follow links, so a link whose target is gone counts as existing rather than
    // as a missing file.
    exists = lstat(hostPath_.c_str(), &st) == 0;
    if (!exists) {
        // A missing file is a success with no lines; other failures are errors.
        if (errno == ENOENT) return true;
        error = ErrorText(errno);
        return false;
    }
    std::optional<LineReader> reader = LineReader::Open(hostPath_, &error);
    if (!reader) return false;
    std::string line;
    std::string_view piece;
    bool ends = false;
    while (reader->Next(piece, ends)) {
        // A long line can arrive in several pieces, so it is collected until the reader reports
        // its end.
        line.append(piece);
        if (ends) {
            lines.push_back(std::move(line));
            line.clear();
        }
    }
    // The loop also stops on a read error, which must not pass for a shorter file: Save would
    // write that back.
    if (reader->Failed()) {
        error = reader->Error();
        return false;
    }
    return true;
}

ExcludeFile::Contents ExcludeFile::Read() const {
    Contents contents;
    std::vector<std::string> lines;
    if (!Lines(lines, contents.exists, contents.error)) return contents;
    std::string scope;
    std::string heading;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = Trim(lines[i]);
        if (line.empty() || line.front() == '#') continue;
        if (IsHeading(line)) {
            scope = ScopeOf(line);
            // The heading is kept as the user spelt it for the rule's source text, unlike the
            // normalised scope.
            heading = std::string(line) + " ";
            continue;
        }
        const std::string_view value = line.front() == '!' ? line.substr(1) : line;
        auto parsed = ParseExcludeItem(value, line);
        ExcludeItem* item = std::get_if<ExcludeItem>(&parsed);
        bool added = false;
        if (item) {
            ExcludeRule rule;
            rule.source = JapaneseTreeTexts().ruleFile + heading + std::string(line);
            // A place of its own keeps it; else the heading's, or every include's base.
            rule.scopeDos = item->scope.empty() ? scope : item->scope;
            rule.components = item->components;
            rule.prune = item->prune;
            added = contents.rules.Add(std::move(rule));
        }
        // A line that does not parse and a rule that Add refuses are both reported here. Blank,
        // comment and heading lines count towards the number, so it matches the line in the file.
        if (!added) contents.badLines.push_back(i + 1);
    }
    return contents;
}

bool ExcludeFile::Save(std::string_view scope, const std::vector<std::string>& excludes,
                       CompressedFiles& files, std::string* error) const {
    // Copies of the program that save at once take turns, each reading what the one before
    // wrote: the file itself is locked, and a copy that waited for a file since replaced
    // starts again on the new one.
    for (int round = 0; round < 1000; ++round) {
        struct stat before;
        // Remembers whether the path was free just before the open, since O_CREAT hides that
        // afterwards.
        const bool created = lstat(hostPath_.c_str(), &before) != 0 && errno == ENOENT;
        // Read access is enough for flock. O_NONBLOCK keeps the open from hanging if the path is a
        // FIFO without a writer.
        Fd fd(
            open(hostPath_.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0666));
        struct stat locked;
        if (fd.get() < 0 || fstat(fd.get(), &locked) != 0) {
            if (error) *error = ErrorText(errno);
            return false;
        }
        if (!S_ISREG(locked.st_mode)) {
            if (error) *error = NotOrdinaryFileText();
            return false;
        }
        while (flock(fd.get(), LOCK_EX) != 0 && errno == EINTR) {
        }
        struct stat now;
        // The lock belongs to the opened file, not to its name. If two copies open inode 10 and
        // the first replaces it with inode 11, the second gets a lock on 10 that no longer guards
        // the path, so it goes round again.
        if (stat(hostPath_.c_str(), &now) != 0 || now.st_ino != locked.st_ino ||
            now.st_dev != locked.st_dev) {
            continue;
        }
        if (SaveLocked(scope, excludes, files, error)) return true;
        // Only an empty file that is still the one opened here is removed, never one that has been
        // replaced or filled.
        if (created && stat(hostPath_.c_str(), &now) == 0 && now.st_ino == locked.st_ino &&
            now.st_dev == locked.st_dev && now.st_size == 0) {
            unlink(hostPath_.c_str());
        }
        return false;
    }
    if (error) *error = ErrorText(EBUSY);
    return false;
}

bool ExcludeFile::SaveLocked(std::string_view scope, const std::vector<std::string>& excludes,
                             CompressedFiles& files, std::string* error) const {
    std::vector<std::string> lines;
    bool exists = false;
    std::string why;
    if (!Lines(lines, exists, why)) {
        if (error) *error = why;
        return false;
    }
    // The section of the heading: from after the heading to the next heading; the lines
    // before the first heading when there is no scope.
    std::size_t begin = 0;
    std::size_t end = lines.size();
    // With no scope the section is already open at the first line.
    bool found = scope.empty();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = Trim(lines[i]);
        if (!IsHeading(line)) continue;
        if (found) {
            if (i >= begin) {
                end = i;
                break;
            }
        } else if (SameScope(line.substr(1, line.size() - 2), scope)) {
            // The first matching heading is used; a later repeat of it merely ends the section.
            found = true;
            begin = i + 1;
        }
    }
    if (!found) {
        lines.push_back("[" + std::string(scope) + "]");
        begin = end = lines.size();
    }
    // After the section's last line that is not blank, so that a blank line before the
    // next heading stays where it is.
    std::size_t at = end;
    while (at > begin && Trim(lines[at - 1]).empty()) --at;
    // With "[c:\a\]", "*.obj", "" and "[d:\]", begin is 1, end is 3 and at is 2, so a new exclude
    // lands directly below "*.obj".
    for (const std::string& exclude : excludes) {
        const std::string_view written = Trim(exclude);
        if (written.empty()) continue;
        // Case, outer blanks and a leading "!" are ignored, so "!*.OBJ" matches "*.obj".
        auto same = [&](const std::string& line) {
            std::string_view l = Trim(line);
            if (!l.empty() && l.front() == '!') l.remove_prefix(1);
            std::string_view w = written;
            if (w.front() == '!') w.remove_prefix(1);
            return text::Lower(l) == text::Lower(w);
        };
        if (std::any_of(lines.begin() + static_cast<std::ptrdiff_t>(begin),
                        lines.begin() + static_cast<std::ptrdiff_t>(at), same)) {
            continue;
        }
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), std::string(written));
        // Moving on keeps the given order and brings the new line into the range searched, so a
        // repeat within excludes is also skipped.
        ++at;
    }
    std::string bytes;
    for (const std::string& line : lines) bytes += line + "\r\n";
    FileOutcome outcome = files.WriteFile(hostPath_, bytes);
    if (!outcome.ok()) {
        if (error) *error = outcome.detail.empty() ? ErrorText(EIO) : outcome.detail;
        return false;
    }
    return true;
}

}  // namespace tolmi
