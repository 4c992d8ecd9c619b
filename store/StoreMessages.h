#pragma once

#include <string>
#include <vector>

#include "platform/CompressedFiles.h"
#include "store/RunHistory.h"
#include "store/RunManifest.h"
#include "store/RunStore.h"

// The Japanese sentences (CP932) that tell the user what the run store could not do.
namespace tolmi::store_messages {

// The store directory as the boxes show it.
std::string DirectoryShown(const RunStore& store);

// "読み込めません (Permission denied)": the kind of failure, and the host's words for it.
std::string Outcome(const FileOutcome& outcome);

// Why a file has no before-copy, one sentence after the other.
std::vector<std::string> NoCopy(const StoredCopy& copy, const StoreLimits& limits);

std::string ManifestProblemText(ManifestProblem problem);

// Why a run of the history is shown as damaged.
std::string HistoryRunProblem(const HistoryRun& run);

// The one box for a store that cannot be used: what is wrong, and where. `storeDir` is the
// store directory as it is shown (CP932).
std::string Damaged(const StoreLoad& load, const std::string& storeDir);

// The box for copies that did not check out, naming the first `shown` of their files, the
// entries of `start`.
std::string CopiesDamaged(const StoreLoad& load, const Snapshot& start, std::size_t shown = 20);

}  // namespace tolmi::store_messages
