#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace tolmi {

// A file-name pattern compiled once and matched against many names, as a directory search
// of Windows does it: case-insensitive over the CP932 name, "*" any run, "?" one character
// (a double-byte character is one), "*.*" every name, "*." names without an extension, and
// the DOS forms of "*", "?" and "." that Windows substitutes when a "*" or "?" meets a dot
// (so "abc.*" also finds "abc", and "???" finds "ab").
class Wildcard {
  public:
    // nullopt for a pattern no name can have: empty, or holding a separator, a control
    // character or one of < > | " :.
    static std::optional<Wildcard> Compile(std::string_view patternCp932);

    bool Matches(std::string_view nameCp932) const;

    // Every name matches ("*", "*.*"): the caller may skip the test.
    bool MatchesEverything() const { return everything_; }

  private:
    enum class Kind : std::uint8_t {
        Literal,  // one character, `lead` and (for a double-byte one) `trail`
        Star,     // any run of characters
        DosStar,  // any run of characters that does not take the last dot of the name
        DosQm,    // one character; nothing at a dot or at the end of the name
        DosDot,   // a dot, or nothing at the end of the name
    };
    struct Token {
        Kind kind;
        unsigned char lead;
        unsigned char trail;
    };

    bool MatchesGeneral(std::string_view name) const;
    bool MatchesSmall(std::string_view name) const;
    void PrepareMasks();

    std::vector<Token> tokens_;
    bool everything_ = false;
    // A pattern "<literal>" or "*.<literal>" with single-byte literal text: matched by a
    // direct comparison instead of the general state machine.
    enum class Shape : std::uint8_t { General, Exact, Extension } shape_ = Shape::General;
    std::vector<char> literal_;  // lower-cased, for the two direct shapes

    // A pattern of fewer than 64 tokens runs as bit operations on one word: bit i is token
    // position i, and these masks say which positions hold which kind of token.
    struct Masks {
        std::uint64_t star = 0;
        std::uint64_t dosStar = 0;
        std::uint64_t dosQm = 0;
        std::uint64_t dosDot = 0;
        std::uint64_t wide = 0;                 // double-byte literals, compared one by one
        std::array<std::uint64_t, 256> byte{};  // single-byte literals matching each byte
    };
    std::shared_ptr<const Masks> masks_;  // shared: compiled patterns are copied freely
};

// One-off form of Wildcard::Compile + Matches; false for a malformed pattern.
bool MatchesWildcard(std::string_view patternCp932, std::string_view nameCp932);

}  // namespace tolmi
