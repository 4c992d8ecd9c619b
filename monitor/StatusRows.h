#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tolmi {

struct SnapshotEntry;

enum class RowKind : std::uint8_t { Listing, Deleted, Added, Updated };

// The rows of lstStatus: what each shows and the exact host file it refers to. A row's
// text is formed only when it is asked for (shown, logged, copied); two rows may show the
// same name (Setup.ini and setup.ini on a case-sensitive disk), so a row's file is known
// by its host path, never by its name.
class StatusRows {
  public:
    std::size_t size() const { return rows_.size(); }
    bool empty() const { return rows_.empty(); }
    void clear();

    // The row exactly as shown, logged and copied: "001)" TAB name TAB time for a listing
    // row, the kind word TAB name TAB time for a report row; once marked, the mark stands
    // in place of the number or the kind word.
    std::string Text(std::size_t i) const;
    RowKind Kind(std::size_t i) const { return rows_[i].kind; }
    bool Marked(std::size_t i) const { return rows_[i].marked; }
    // The row's file was acted on (deleted, restored): it shows the mark and offers
    // nothing any more.
    void Mark(std::size_t i);
    std::string Name(std::size_t i) const { return rows_[i].name; }   // lower-cased CP932
    std::int64_t Time(std::size_t i) const { return rows_[i].time; }  // seconds since the epoch
    std::string HostPath(std::size_t i) const { return rows_[i].hostPath; }
    // The number a listing row shows (its file's position in the snapshot), 0 for a report
    // row.
    std::size_t Position(std::size_t i) const { return rows_[i].position; }

    // Changes whenever rows are replaced, appended or marked, so that a view knows to read
    // them again; no two states of any rows share a value.
    std::uint64_t Generation() const { return generation_; }
    // Changes whenever rows are replaced or appended, not when one is only marked.
    std::uint64_t RowsGeneration() const { return rowsGeneration_; }

    std::vector<std::string> Texts() const;

    void AppendListing(std::size_t position, const SnapshotEntry& entry);
    void AppendReport(RowKind kind, const SnapshotEntry& entry);
    // A row of any kind from its parts (a listing row needs its position).
    void Append(RowKind kind, std::size_t position, std::string name, std::int64_t time,
                std::string hostPath);
    void Reserve(std::size_t extra) { rows_.reserve(rows_.size() + extra); }

  private:
    struct Row {
        RowKind kind;
        bool marked;
        std::size_t position;
        std::string name;
        std::string timeText;
        std::int64_t time;
        std::string hostPath;
    };
    void Changed(bool rows);

    std::vector<Row> rows_;
    std::uint64_t generation_ = 0;
    std::uint64_t rowsGeneration_ = 0;
};

}  // namespace tolmi
