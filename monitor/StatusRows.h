#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "monitor/RowKind.h"
#include "monitor/SnapshotEntries.h"

namespace tolmi {

struct Snapshot;
struct Texts;

// The rows of the list: what each shows and the exact host file it refers to. A row is a
// reference to a snapshot's entry, whose entries it shares rather than copies, and its text
// is formed only when it is asked for (shown, logged, copied). Two rows may show the same
// name (Setup.ini and setup.ini on a case-sensitive disk), so a row's file is known by its
// host path, never by its name.
class StatusRows {
  public:
    std::size_t size() const { return rows_.size(); }
    bool empty() const { return rows_.empty(); }
    void clear();

    // The row exactly as shown, logged and copied: "001)" TAB name TAB time for a listing
    // row (four and more digits shown whole), the kind word TAB name TAB time for a report
    // row; once marked, the mark stands in place of the number or the kind word.
    // Its words are the Japanese ones, as the log and the clipboard need them.
    std::string Text(std::size_t i) const;
    // The row with the kind words of `texts`, as the window shows it.
    std::string Text(std::size_t i, const struct Texts& texts) const;
    RowKind Kind(std::size_t i) const { return rows_[i].kind; }
    bool Marked(std::size_t i) const { return rows_[i].marked; }
    // The row's file was acted on (deleted, restored): it shows the mark and offers
    // nothing any more.
    void Mark(std::size_t i);
    // The shown name: lower-cased CP932.
    std::string Name(std::size_t i) const { return std::string(Entry(i).Name()); }
    // The modification time the row shows, seconds since the epoch.
    std::int64_t Time(std::size_t i) const { return Entry(i).Mtime(); }
    std::string HostPath(std::size_t i) const;
    // The number a listing row shows, 0 for a report row.
    std::size_t Position(std::size_t i) const { return rows_[i].position; }
    // The snapshot entry the row shows.
    const SnapshotEntry& Entry(std::size_t i) const {
        return sources_[rows_[i].source].entries[rows_[i].index];
    }

    // Changes whenever rows are replaced, appended or marked, so that a view knows to read
    // them again; no two states of any rows share a value.
    std::uint64_t Generation() const { return generation_; }
    // Changes whenever rows are replaced or appended, not when one is only marked.
    std::uint64_t RowsGeneration() const { return rowsGeneration_; }

    std::vector<std::string> Texts() const;

    // The numbered listing row of every entry of `snapshot` (positions 1 to count).
    void AppendListing(const Snapshot& snapshot);
    // The report row of entry `i` of `snapshot`.
    void AppendReport(RowKind kind, const Snapshot& snapshot, std::size_t i);
    // A row of any kind from its parts (a listing row needs its position), for rows that
    // come from no snapshot.
    void Append(RowKind kind, std::size_t position, std::string_view name, std::int64_t time,
                std::string_view hostPath);
    // Rows that show only a small part of a snapshot take copies of their entries instead,
    // so that the snapshot's memory goes as soon as the window lets the snapshot go.
    void LetGoOfSnapshots();

  private:
    struct Source {
        SnapshotEntries entries;
        std::string hostDir;
        bool own = false;  // the rows' own entries, whose host names are whole host paths
    };
    struct Row {
        std::uint32_t index;     // of the entry in its source
        std::uint32_t position;  // of a listing row
        RowKind kind;
        std::uint8_t source;
        bool marked;
    };
    // The source of the snapshot's entries; nullopt once the rows refer to too many.
    std::optional<std::uint8_t> SourceOf(const Snapshot& snapshot);
    std::uint8_t OwnSource();
    void Changed(bool rows);

    std::vector<Source> sources_;
    std::vector<Row> rows_;
    std::uint64_t generation_ = 0;
    std::uint64_t rowsGeneration_ = 0;
};

}  // namespace tolmi
