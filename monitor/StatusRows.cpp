/*
 * Keeps the list's rows as small references: a row holds an index into one of the sources, and a
 * source holds a shared handle on a snapshot's entries with their host directory. Appending a
 * listing or a report finds or adds the snapshot's source first; other rows put their entries in
 * the own source. Text and host path are looked up through that pair on demand. LetGoOfSnapshots
 * later moves sparsely used entries to the own source and renumbers the rest.
 */
#include "monitor/StatusRows.h"

#include <atomic>
#include <cstdio>
#include <limits>

#include "monitor/Snapshot.h"
#include "monitor/Texts.h"
#include "platform/TimeText.h"

namespace tolmi {

namespace {

// One counter for every StatusRows, so that rows assigned from another object never
// come back with a value a view has already seen.
std::uint64_t NextGeneration() {
    static std::atomic<std::uint64_t> counter{0};
    return ++counter;
}

// The rows refer to at most this many snapshots' entries (besides their own); a row of one
// more keeps its own copy of its entry.
constexpr std::size_t kMostSources = std::numeric_limits<std::uint8_t>::max() - 1;

}  // namespace

// Marking passes false, so `rowsGeneration_` stays and only `generation_` moves on.
void StatusRows::Changed(bool rows) {
    generation_ = NextGeneration();
    if (rows) rowsGeneration_ = generation_;
}

void StatusRows::clear() {
    rows_.clear();
    sources_.clear();
    Changed(true);
}

std::string StatusRows::Text(std::size_t i) const {
    return Text(i, JapaneseTexts());
}

std::string StatusRows::Text(std::size_t i, const struct Texts& texts) const {
    const Row& row = rows_[i];
    const SnapshotEntry& entry = Entry(i);
    char number[32];
    std::string_view first;
    if (row.marked) {
        first = texts.deletedMark;
    } else if (row.kind == RowKind::Listing) {
        // Position 7 gives "007)" and 1234 gives "1234)"; `first` then views `number`, which must
        // live until the append below.
        int length =
            std::snprintf(number, sizeof number, "%03u)", static_cast<unsigned>(row.position));
        first = std::string_view(number, static_cast<std::size_t>(length));
    } else {
        first = KindWord(row.kind, texts);
    }
    const std::string time = SnapshotTimeText(entry.Mtime());
    std::string text;
    text.reserve(first.size() + entry.Name().size() + time.size() + 2);
    text.append(first).append(1, '\t').append(entry.Name()).append(1, '\t').append(time);
    return text;
}

std::string StatusRows::HostPath(std::size_t i) const {
    return Entry(i).HostPathIn(sources_[rows_[i].source].hostDir);
}

void StatusRows::Mark(std::size_t i) {
    rows_[i].marked = true;
    Changed(false);
}

std::vector<std::string> StatusRows::Texts() const {
    std::vector<std::string> texts;
    texts.reserve(rows_.size());
    for (std::size_t i = 0; i < rows_.size(); ++i) texts.push_back(Text(i));
    return texts;
}

std::optional<std::uint8_t> StatusRows::SourceOf(const Snapshot& snapshot) {
    // Being the same shared entries decides, not equal contents; the directory must match too, as
    // the row's host path is formed with it.
    for (std::size_t s = sources_.size(); s-- > 0;) {
        const Source& source = sources_[s];
        if (!source.own && source.entries.SameAs(snapshot.entries) &&
            source.hostDir == snapshot.hostDir) {
            return static_cast<std::uint8_t>(s);
        }
    }
    std::size_t snapshots = 0;
    for (const Source& source : sources_) snapshots += source.own ? 0 : 1;
    // 254 snapshot sources and the own one make 255, so the highest index, 254, still fits the
    // row's 8-bit number.
    if (snapshots >= kMostSources) return std::nullopt;
    // The entries are shared here; a later change through the snapshot's Own() makes a copy there,
    // so the rows keep what they listed.
    sources_.push_back({snapshot.entries, snapshot.hostDir});
    return static_cast<std::uint8_t>(sources_.size() - 1);
}

void StatusRows::AppendListing(const Snapshot& snapshot) {
    if (snapshot.empty()) return;
    const std::optional<std::uint8_t> source = SourceOf(snapshot);
    if (!source) {
        for (std::size_t i = 0; i < snapshot.count(); ++i) {
            const SnapshotEntry& e = snapshot.entries[i];
            Append(RowKind::Listing, i + 1, e.Name(), e.Mtime(), snapshot.HostPath(e));
        }
        return;
    }
    rows_.reserve(rows_.size() + snapshot.count());
    for (std::size_t i = 0; i < snapshot.count(); ++i) {
        rows_.push_back({static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(i + 1),
                         RowKind::Listing, *source, false});
    }
    Changed(true);
}

void StatusRows::AppendReport(RowKind kind, const Snapshot& snapshot, std::size_t i) {
    const std::optional<std::uint8_t> source = SourceOf(snapshot);
    if (!source) {
        const SnapshotEntry& e = snapshot.entries[i];
        Append(kind, 0, e.Name(), e.Mtime(), snapshot.HostPath(e));
        return;
    }
    rows_.push_back({static_cast<std::uint32_t>(i), 0, kind, *source, false});
    Changed(true);
}

void StatusRows::Append(RowKind kind, std::size_t position, std::string_view name,
                        std::int64_t time, std::string_view hostPath) {
    const std::uint8_t own = OwnSource();
    SnapshotEntries& entries = sources_[own].entries;
    // If a copy of this object shares these entries, the append first detaches them, which leaves
    // the other's rows alone.
    entries.emplace_back(name, hostPath, time);
    rows_.push_back({static_cast<std::uint32_t>(entries.size() - 1),
                     static_cast<std::uint32_t>(kind == RowKind::Listing ? position : 0), kind, own,
                     false});
    Changed(true);
}

// Rows from no snapshot keep their entries in a source of their own.
std::uint8_t StatusRows::OwnSource() {
    std::size_t own = 0;
    while (own < sources_.size() && !sources_[own].own) ++own;
    if (own == sources_.size()) sources_.push_back({{}, {}, true});
    return static_cast<std::uint8_t>(own);
}

void StatusRows::LetGoOfSnapshots() {
    std::vector<std::size_t> shown(sources_.size(), 0);
    for (const Row& row : rows_) ++shown[row.source];
    // A quarter: below it the copies cost less than the snapshot they let go.
    std::vector<bool> copy(sources_.size(), false);
    bool any = false;
    for (std::size_t s = 0; s < sources_.size(); ++s) {
        // Of 1000 entries, 249 rows are copied (996 < 1000) but 250 are not. A snapshot with no
        // rows left passes too and goes without a copy.
        copy[s] = !sources_[s].own && shown[s] * 4 < sources_[s].entries.size();
        any = any || copy[s];
    }
    if (!any) return;
    // This may append a source, so it comes before the loop takes references into `sources_`; the
    // resize then gives the new source a false slot, which keeps it.
    const std::uint8_t own = OwnSource();
    copy.resize(sources_.size(), false);
    for (Row& row : rows_) {
        if (!copy[row.source]) continue;
        const Source& from = sources_[row.source];
        const SnapshotEntry& e = from.entries[row.index];
        SnapshotEntries& to = sources_[own].entries;
        // The whole host path is stored because the own source has no directory to join it with.
        to.emplace_back(e.Name(), e.HostPathIn(from.hostDir), e.Mtime(), e.ExactName(), e.Id());
        row.index = static_cast<std::uint32_t>(to.size() - 1);
        row.source = own;
    }
    // The sources are renumbered without the ones let go.
    std::vector<std::uint8_t> renumbered(sources_.size(), 0);
    std::vector<Source> kept;
    for (std::size_t s = 0; s < sources_.size(); ++s) {
        if (copy[s]) continue;
        renumbered[s] = static_cast<std::uint8_t>(kept.size());
        kept.push_back(std::move(sources_[s]));
    }
    // With sources 0, 1 and 2 and 1 let go, 2 becomes 1. Rows of source 1 already point to the own
    // source, so none reads its unset number. No generation changes, as texts and host paths stay
    // the same.
    for (Row& row : rows_) row.source = renumbered[row.source];
    sources_ = std::move(kept);
}

}  // namespace tolmi
