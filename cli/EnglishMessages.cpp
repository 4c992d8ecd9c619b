#include "cli/EnglishMessages.h"

#include <QString>
#include <QTranslator>
#include <algorithm>

#include "cli/CliTexts.h"
#include "monitor/Texts.h"
#include "platform/PlatformTexts.h"
#include "platform/Text.h"
#include "tree/TreeTexts.h"

namespace tolmi {

namespace {

struct Source {
    const char* table;
    std::string utf8;
};

// Building a table through this names every text of it, in its table.
std::vector<Source>& Recorded() {
    static std::vector<Source> sources;
    return sources;
}

std::string Record(const char* table, const char* utf8) {
    Recorded().push_back({table, utf8});
    return utf8;
}

// A text worth looking for inside a message: one that holds Japanese, and more than a
// lone mark of it.
bool Findable(std::string_view utf8) {
    return std::count_if(utf8.begin(), utf8.end(),
                         [](char c) { return static_cast<unsigned char>(c) >= 0x80; }) >= 6;
}

}  // namespace

const EnglishMessages& EnglishMessages::Get() {
    static const EnglishMessages messages(":/tolmi/translations/tolmi_en.qm");
    return messages;
}

EnglishMessages::EnglishMessages(const std::string& qmPath) {
    QTranslator translator;
    if (translator.load(QString::fromStdString(qmPath))) {
        Recorded().clear();
        (void)Texts(&Record);
        (void)PlatformTexts(&Record);
        (void)TreeTexts(&Record);
        for (const Source& s : Recorded()) {
            const QString english = translator.translate(s.table, s.utf8.c_str());
            if (!english.isEmpty() && Findable(s.utf8))
                texts_.push_back({s.utf8, english.toStdString(), true});
        }
        Recorded().clear();
    }
    // The command line's own texts read "Japanese / English": their English half.
    for (const std::string& cp932 : CliTextsBothWays()) {
        const std::string utf8 = text::ToUtf8(cp932);
        const std::size_t slash = utf8.find(" / ");
        if (slash == std::string::npos || utf8.find('\n') != std::string::npos) continue;
        texts_.push_back({utf8, utf8.substr(slash + 3), false});
    }
    std::stable_sort(texts_.begin(), texts_.end(), [](const Replacement& a, const Replacement& b) {
        return a.japanese.size() > b.japanese.size();
    });
}

std::string EnglishMessages::Of(std::string_view utf8) const {
    std::string out;
    bool shared = false;
    for (std::size_t at = 0; at < utf8.size();) {
        // UTF-8 never has a character begin inside another, so a match is a whole text.
        const Replacement* found = nullptr;
        for (const Replacement& r : texts_) {
            if (utf8.compare(at, r.japanese.size(), r.japanese) == 0) {
                found = &r;
                break;
            }
        }
        if (found == nullptr) {
            out += utf8[at++];
            continue;
        }
        out += found->english;
        shared = shared || found->shared;
        at += found->japanese.size();
    }
    return shared ? out : std::string();
}

std::string EnglishMessages::Lines(const std::string& cp932) const {
    std::string utf8 = text::ToUtf8(cp932);
    if (utf8.empty() || utf8.back() != '\n') utf8 += '\n';
    const std::string english = Of(utf8);
    return english.empty() ? utf8 : utf8 + english;
}

}  // namespace tolmi
