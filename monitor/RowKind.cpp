/*
 * Picks a row kind's word from the given texts, or from the Japanese ones when none are given;
 * Listing shares the word for an update.
 */
#include "monitor/RowKind.h"

#include "monitor/Texts.h"

namespace tolmi {

const std::string& KindWord(RowKind kind, const Texts& texts) {
    switch (kind) {
        case RowKind::Deleted:
            return texts.kindDeleted;
        case RowKind::Added:
            return texts.kindAdded;
        case RowKind::Updated:
        case RowKind::Listing:
            break;
    }
    return texts.kindUpdated;
}

const std::string& KindWord(RowKind kind) { return KindWord(kind, JapaneseTexts()); }

}  // namespace tolmi
