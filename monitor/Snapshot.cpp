#include "monitor/Snapshot.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "monitor/EntrySort.h"
#include "platform/HostPath.h"
#include "monitor/Texts.h"
#include "platform/Text.h"
#include "platform/TimeText.h"

namespace tolmi {

namespace {

// What a search says of itself, whatever it found: how far it got, where, and what it could
// not read; the found files stay with it.
Snapshot SearchedPart(SearchResult& found) {
    Snapshot snapshot;
    snapshot.started = found.started;
    snapshot.complete = found.complete;
    snapshot.failure = std::move(found.failure);
    snapshot.failureError = found.failureError;
    snapshot.hostDir = std::move(found.hostDir);
    snapshot.hostDirId = found.hostDirId;
    snapshot.skipped = std::move(found.skipped);
    snapshot.unreadable = std::move(found.unreadable);
    return snapshot;
}

}  // namespace

Snapshot TakeSnapshot(const FileSystem& fs, std::string_view pattern, std::string_view,
                      const SearchProgress& progress) {
    // The directory part is not needed here: the time of each file is the one the search
    // read from the exact host file it found, instead of a second query through the
    // directory part and the lower-cased name. A second query could reach the wrong file
    // on a case-sensitive disk (Setup.ini beside setup.ini) and could fail or see a new
    // time when the file changes between the two reads.
    return SnapshotOf(fs.FindFiles(pattern, progress, FoundNames::LowerCase), fs.SearchThreads(),
                      progress);
}

Snapshot SnapshotOf(SearchResult found, unsigned threads, const SearchProgress& progress) {
    Snapshot snapshot = SearchedPart(found);
    for (std::string& name : snapshot.unreadable) name = text::Lower(name);
    std::sort(snapshot.unreadable.begin(), snapshot.unreadable.end());
    if (!found.started) return snapshot;

    // The search gives DOS names, with a visible substitute for what no DOS name can hold
    // (a line feed or a tab would split a row, the log and the clipboard).
    std::vector<FoundFile>& files = found.files;
    if (!found.lowerCase) {
        for (FoundFile& f : files) f.LowerName();
        if (progress) progress(files.size());
    }
    // Descending order, sorted where the search left the files: a million entries are not
    // copied.
    SortEntriesDescending(files, threads > 0 ? threads : DirectorySearch::DefaultThreads());
    if (progress) progress(files.size());
    snapshot.entries = SnapshotEntries(std::move(files));
    return snapshot;
}

bool Snapshot::Unknown(std::string_view name) const {
    return NameIsUnknown(unreadable, unknownDirectories, name);
}

bool Snapshot::LinkOnTheWay(const std::string& hostPath) const {
    if (!tree) return false;
    // The walk started at the run's directory, or, without one, at the base that holds the
    // file; that place itself may be reached through a link, as it was at the start.
    std::string root = hostDir;
    if (root.empty()) {
        for (const TreeBase& base : bases) {
            if (!base.host.empty() && hostpath::Holds(base.host, hostPath) &&
                base.host.size() > root.size()) {
                root = base.host;
            }
        }
    }
    if (root.empty() || !hostpath::Holds(root, hostPath)) return true;
    std::size_t at = root == "/" ? 1 : root.size() + 1;
    for (;;) {
        const std::size_t slash = hostPath.find('/', at);
        if (slash == std::string::npos) return false;
        if (FileSystem::HostEntryAt(hostPath.substr(0, slash)).kind != HostEntry::Kind::Directory)
            return true;
        at = slash + 1;
    }
}

Snapshot SnapshotOfTree(TreeListing listing) {
    SearchResult& found = listing.found;
    Snapshot snapshot = SearchedPart(found);
    snapshot.tree = true;
    std::sort(snapshot.unreadable.begin(), snapshot.unreadable.end());
    snapshot.unknownDirectories = std::move(listing.unknownDirectories);
    // The walk lists every file once, in the snapshot's order: nothing to sort again.
    snapshot.entries = SnapshotEntries(std::move(found.files));
    return snapshot;
}

}  // namespace tolmi
