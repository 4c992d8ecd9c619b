#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tolmi {

// The English form of a failure the command line prints. Its own texts say both languages
// already; what the shared logic adds (a field's error, why the store could not be read or
// written, the host's reason) comes from the logic's tables in Japanese. Every text of
// those tables that the program's translation (built into tolmi-cli) gives in English is
// put into English where it stands in the message; names, paths and numbers stay.
class EnglishMessages {
  public:
    // The one table, read at the first failure.
    static const EnglishMessages& Get();
    // Built from the translation file `qmPath` (a resource path or a host path); without
    // one, every message stays as it is.
    explicit EnglishMessages(const std::string& qmPath);

    // The English form of the UTF-8 message `utf8`; empty when no text of the logic's
    // tables stands in it, so that a message of the command line's own texts alone is not
    // said twice.
    std::string Of(std::string_view utf8) const;

    // A failure for standard error (UTF-8, one line or more, ending in a line break): the
    // CP932 message as it is, followed by its English form when it has one.
    std::string Lines(const std::string& cp932) const;

  private:
    struct Replacement {
        std::string japanese;  // UTF-8
        std::string english;
        bool shared;  // a text of the logic's tables, not one of the command line's own
    };
    std::vector<Replacement> texts_;  // longest first
};

}  // namespace tolmi
