#include "store/LineDiff.h"

#include <algorithm>
#include <dtl/dtl.hpp>
#include <string_view>
#include <unordered_map>

namespace tolmi {

namespace {

// Counts the line comparisons the library makes. Once the budget is spent it answers
// "equal" to every one, so the library runs to its end at once; that result is thrown away.
// The library has no other way to be stopped, and an exception would leak its work arrays.
class BudgetedCompare : public dtl::Compare<std::uint32_t> {
  public:
    BudgetedCompare() = default;
    explicit BudgetedCompare(std::uint64_t* left) : left_(left) {}
    bool impl(const std::uint32_t& a, const std::uint32_t& b) const override {
        if (*left_ == 0) return true;
        --*left_;
        return a == b;
    }

  private:
    std::uint64_t* left_ = nullptr;
};

// Line diff of the middle parts that differ, by the library's O(NP) algorithm on line ids.
// Lines found on one side only can never be matched and are left out before the library
// sees the rest; they come back as removals and additions in their places. This keeps a
// rewritten file as quick as a file with one changed line.
bool DiffMiddle(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b,
                std::size_t idCount, std::uint64_t maxComparisons, std::vector<LineStep>& steps) {
    std::vector<unsigned char> inA(idCount, 0);
    std::vector<unsigned char> inB(idCount, 0);
    for (std::uint32_t id : a) inA[id] = 1;
    for (std::uint32_t id : b) inB[id] = 1;
    std::vector<std::uint32_t> ra;
    std::vector<std::uint32_t> rb;
    std::vector<std::size_t> mapA;
    std::vector<std::size_t> mapB;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (inB[a[i]]) {
            ra.push_back(a[i]);
            mapA.push_back(i);
        }
    }
    for (std::size_t j = 0; j < b.size(); ++j) {
        if (inA[b[j]]) {
            rb.push_back(b[j]);
            mapB.push_back(j);
        }
    }
    std::size_t ia = 0;
    std::size_t ib = 0;
    auto removeUpTo = [&](std::size_t end) {
        for (; ia < end; ++ia) steps.push_back({static_cast<std::ptrdiff_t>(ia), -1});
    };
    auto addUpTo = [&](std::size_t end) {
        for (; ib < end; ++ib) steps.push_back({-1, static_cast<std::ptrdiff_t>(ib)});
    };
    if (!ra.empty() && !rb.empty()) {
        const std::optional<std::vector<LineStep>> script = DiffIds(ra, rb, maxComparisons);
        if (!script) return false;
        for (const LineStep& s : *script) {
            if (s.oldIndex >= 0 && s.newIndex >= 0) {
                const std::size_t ta = mapA[static_cast<std::size_t>(s.oldIndex)];
                const std::size_t tb = mapB[static_cast<std::size_t>(s.newIndex)];
                removeUpTo(ta);
                addUpTo(tb);
                steps.push_back({static_cast<std::ptrdiff_t>(ta), static_cast<std::ptrdiff_t>(tb)});
                ia = ta + 1;
                ib = tb + 1;
            } else if (s.newIndex < 0) {
                removeUpTo(mapA[static_cast<std::size_t>(s.oldIndex)] + 1);
            } else {
                addUpTo(mapB[static_cast<std::size_t>(s.newIndex)] + 1);
            }
        }
    }
    removeUpTo(a.size());
    addUpTo(b.size());
    return true;
}

// Within every run of changes, the removed lines first and then the added ones, as a reader
// of a diff expects them.
void RemovalsFirst(std::vector<LineStep>& steps) {
    auto isChange = [](const LineStep& s) { return s.oldIndex < 0 || s.newIndex < 0; };
    auto it = steps.begin();
    while (it != steps.end()) {
        if (!isChange(*it)) {
            ++it;
            continue;
        }
        auto end = std::find_if_not(it, steps.end(), isChange);
        std::stable_partition(it, end, [](const LineStep& s) { return s.newIndex < 0; });
        it = end;
    }
}

}  // namespace

std::optional<std::vector<LineStep>> DiffIds(const std::vector<std::uint32_t>& a,
                                             const std::vector<std::uint32_t>& b,
                                             std::uint64_t maxComparisons) {
    std::vector<LineStep> steps;
    if (a.empty() || b.empty()) {
        for (std::size_t i = 0; i < a.size(); ++i)
            steps.push_back({static_cast<std::ptrdiff_t>(i), -1});
        for (std::size_t j = 0; j < b.size(); ++j)
            steps.push_back({-1, static_cast<std::ptrdiff_t>(j)});
        return steps;
    }
    std::uint64_t left = maxComparisons;
    dtl::Diff<std::uint32_t, std::vector<std::uint32_t>, BudgetedCompare> diff(
        a, b, BudgetedCompare(&left));
    diff.compose();
    if (left == 0) return std::nullopt;
    // The script is walked in order rather than by the indices it carries: the library
    // numbers them wrongly once a long diff has made it start over part-way.
    std::size_t ka = 0;
    std::size_t kb = 0;
    for (const auto& [id, info] : diff.getSes().getSequence()) {
        (void)id;
        const bool takesA = info.type != dtl::SES_ADD;
        const bool takesB = info.type != dtl::SES_DELETE;
        if ((takesA && ka == a.size()) || (takesB && kb == b.size())) return std::nullopt;
        steps.push_back({takesA ? static_cast<std::ptrdiff_t>(ka++) : -1,
                         takesB ? static_cast<std::ptrdiff_t>(kb++) : -1});
    }
    if (ka != a.size() || kb != b.size()) return std::nullopt;
    return steps;
}

std::optional<std::vector<LineStep>> DiffLines(const std::vector<std::string_view>& before,
                                               const std::vector<std::string_view>& after,
                                               std::uint64_t maxComparisons) {
    // Lines as numbers, so the diff compares integers, never strings.
    std::unordered_map<std::string_view, std::uint32_t> ids;
    ids.reserve(before.size() + after.size());
    auto idsOf = [&ids](const std::vector<std::string_view>& lines) {
        std::vector<std::uint32_t> out;
        out.reserve(lines.size());
        for (std::string_view line : lines) {
            auto [it, added] = ids.emplace(line, static_cast<std::uint32_t>(ids.size()));
            out.push_back(it->second);
        }
        return out;
    };
    const std::vector<std::uint32_t> oldIds = idsOf(before);
    const std::vector<std::uint32_t> newIds = idsOf(after);

    // Most changes leave the head and the tail of a file as they were.
    const std::size_t shorter = std::min(oldIds.size(), newIds.size());
    std::size_t head = 0;
    while (head < shorter && oldIds[head] == newIds[head]) ++head;
    std::size_t tail = 0;
    while (tail < shorter - head &&
           oldIds[oldIds.size() - 1 - tail] == newIds[newIds.size() - 1 - tail]) {
        ++tail;
    }
    const std::vector<std::uint32_t> midA(oldIds.begin() + static_cast<std::ptrdiff_t>(head),
                                          oldIds.end() - static_cast<std::ptrdiff_t>(tail));
    const std::vector<std::uint32_t> midB(newIds.begin() + static_cast<std::ptrdiff_t>(head),
                                          newIds.end() - static_cast<std::ptrdiff_t>(tail));
    std::vector<LineStep> middle;
    if (!DiffMiddle(midA, midB, ids.size(), maxComparisons, middle)) return std::nullopt;
    RemovalsFirst(middle);

    std::vector<LineStep> steps;
    steps.reserve(head + middle.size() + tail);
    for (std::size_t i = 0; i < head; ++i) {
        steps.push_back({static_cast<std::ptrdiff_t>(i), static_cast<std::ptrdiff_t>(i)});
    }
    const auto shift = static_cast<std::ptrdiff_t>(head);
    for (const LineStep& s : middle) {
        steps.push_back(
            {s.oldIndex < 0 ? -1 : s.oldIndex + shift, s.newIndex < 0 ? -1 : s.newIndex + shift});
    }
    for (std::size_t k = tail; k > 0; --k) {
        steps.push_back({static_cast<std::ptrdiff_t>(before.size() - k),
                         static_cast<std::ptrdiff_t>(after.size() - k)});
    }
    return steps;
}

}  // namespace tolmi
