#include "platform/Wildcard.h"

#include <bitset>
#include <cstddef>

#include "platform/Text.h"

namespace tolmi {

namespace {

// Longest pattern we compile; a file name has at most 255 characters, and the state set of
// the matcher lives on the stack.
constexpr std::size_t kMaxTokens = 255;

inline bool IsTrailByte(unsigned char c) {
    return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC);
}

// Width of the character at `i`: a lead byte pairs only with a byte that can follow it, so
// a stray lead byte is one character on its own rather than swallowing a dot or the end.
inline bool IsLead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

inline std::size_t CharWidth(std::string_view s, std::size_t i) {
    if (IsLead(static_cast<unsigned char>(s[i])) && i + 1 < s.size() &&
        IsTrailByte(static_cast<unsigned char>(s[i + 1]))) {
        return 2;
    }
    return 1;
}

unsigned char LowerByte(unsigned char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

bool IsForbidden(unsigned char c) {
    return c < 0x20 || c == '<' || c == '>' || c == '|' || c == '"' || c == ':' || c == '\\' ||
           c == '/' || c == 0x7F;
}

}  // namespace

std::optional<Wildcard> Wildcard::Compile(std::string_view pattern) {
    // Split into characters first, refusing what no file name can hold.
    struct Char {
        unsigned char lead;
        unsigned char trail;
        bool wide;
    };
    std::vector<Char> chars;
    chars.reserve(pattern.size());
    for (std::size_t i = 0; i < pattern.size();) {
        auto c = static_cast<unsigned char>(pattern[i]);
        if (text::IsLeadByte(c)) {
            if (i + 1 >= pattern.size() || !IsTrailByte(static_cast<unsigned char>(pattern[i + 1])))
                return std::nullopt;
            chars.push_back({c, static_cast<unsigned char>(pattern[i + 1]), true});
            i += 2;
            continue;
        }
        if (IsForbidden(c)) return std::nullopt;
        chars.push_back({LowerByte(c), 0, false});
        ++i;
    }

    // Windows drops the dots and blanks at the end of a name. When the pattern ended in a
    // dot, a "*" left at the end keeps that dot's meaning ("*." lists the names without an
    // extension, "*. " every name).
    bool endsInDot = !chars.empty() && !chars.back().wide && chars.back().lead == '.';
    while (!chars.empty() && !chars.back().wide &&
           (chars.back().lead == '.' || chars.back().lead == ' '))
        chars.pop_back();
    if (chars.empty() || chars.size() > kMaxTokens) return std::nullopt;

    auto is = [&](std::size_t i, char c) {
        return i < chars.size() && !chars[i].wide && chars[i].lead == static_cast<unsigned char>(c);
    };

    Wildcard w;
    if (chars.size() == 3 && is(0, '*') && is(1, '.') && is(2, '*')) {
        w.tokens_.push_back({Kind::Star, 0, 0});
        w.everything_ = true;
        return w;
    }

    // The substitutions Windows makes before matching: "?" is always the DOS question mark,
    // "*" before a dot (or before a dropped final dot) the DOS star, and "." before "*" or "?" the
    // DOS dot.
    w.tokens_.reserve(chars.size());
    for (std::size_t i = 0; i < chars.size(); ++i) {
        const Char& ch = chars[i];
        if (is(i, '?')) {
            w.tokens_.push_back({Kind::DosQm, 0, 0});
        } else if (is(i, '*')) {
            bool dos = is(i + 1, '.') || (endsInDot && i + 1 == chars.size());
            w.tokens_.push_back({dos ? Kind::DosStar : Kind::Star, 0, 0});
        } else if (is(i, '.') && (is(i + 1, '*') || is(i + 1, '?'))) {
            w.tokens_.push_back({Kind::DosDot, 0, 0});
        } else {
            w.tokens_.push_back(
                {Kind::Literal, ch.lead, ch.wide ? ch.trail : static_cast<unsigned char>(0)});
        }
    }

    bool allStars = true;
    for (const Token& t : w.tokens_) allStars = allStars && t.kind == Kind::Star;
    w.everything_ = allStars;

    // Direct shapes for the common patterns. Only single-byte literals qualify: then a
    // byte of the name that equals a pattern byte can never be the trail byte of a
    // double-byte character, since the byte before it is single-byte too.
    auto singleByteLiteral = [](const Token& t) {
        return t.kind == Kind::Literal && t.lead < 0x80 && t.lead != '.';
    };
    bool exact = true;
    for (const Token& t : w.tokens_) exact = exact && t.kind == Kind::Literal && t.lead < 0x80;
    if (exact) {
        w.shape_ = Shape::Exact;
        for (const Token& t : w.tokens_) w.literal_.push_back(static_cast<char>(t.lead));
    } else if (w.tokens_.size() >= 3 && w.tokens_[0].kind == Kind::DosStar &&
               w.tokens_[1].kind == Kind::Literal && w.tokens_[1].lead == '.') {
        bool ext = true;
        for (std::size_t i = 2; i < w.tokens_.size(); ++i)
            ext = ext && singleByteLiteral(w.tokens_[i]);
        if (ext) {
            w.shape_ = Shape::Extension;
            for (std::size_t i = 1; i < w.tokens_.size(); ++i)
                w.literal_.push_back(static_cast<char>(w.tokens_[i].lead));
        }
    }
    if (w.shape_ == Shape::General && w.tokens_.size() < 64) w.PrepareMasks();
    return w;
}

void Wildcard::PrepareMasks() {
    auto m = std::make_shared<Masks>();
    for (std::size_t i = 0; i < tokens_.size(); ++i) {
        std::uint64_t bit = std::uint64_t{1} << i;
        const Token& t = tokens_[i];
        switch (t.kind) {
            case Kind::Star:
                m->star |= bit;
                break;
            case Kind::DosStar:
                m->dosStar |= bit;
                break;
            case Kind::DosQm:
                m->dosQm |= bit;
                break;
            case Kind::DosDot:
                m->dosDot |= bit;
                break;
            case Kind::Literal:
                if (t.trail != 0) {
                    m->wide |= bit;
                } else {
                    m->byte[t.lead] |= bit;
                    if (t.lead >= 'a' && t.lead <= 'z') m->byte[t.lead - 'a' + 'A'] |= bit;
                }
                break;
        }
    }
    masks_ = std::move(m);
}

bool Wildcard::Matches(std::string_view name) const {
    if (everything_) return !name.empty();
    switch (shape_) {
        case Shape::Exact:
        case Shape::Extension: {
            // Exact: the whole name. Extension ("*.ini"): the name ends in ".ini"; that dot is
            // then its last one, which is all the DOS star before it asks.
            std::size_t n = literal_.size();
            if (name.size() < n || (shape_ == Shape::Exact && name.size() != n)) return false;
            std::size_t base = name.size() - n;
            for (std::size_t i = 0; i < n; ++i) {
                if (LowerByte(static_cast<unsigned char>(name[base + i])) !=
                    static_cast<unsigned char>(literal_[i]))
                    return false;
            }
            return true;
        }
        case Shape::General:
            break;
    }
    return masks_ ? MatchesSmall(name) : MatchesGeneral(name);
}

// The state machine below on one machine word.
bool Wildcard::MatchesSmall(std::string_view name) const {
    const Masks& m = *masks_;
    std::size_t lastDot = std::string_view::npos;
    if (m.dosStar != 0) {
        for (std::size_t i = 0; i < name.size(); i += CharWidth(name, i)) {
            if (name[i] == '.') lastDot = i;
        }
    }
    const std::uint64_t accept = std::uint64_t{1} << tokens_.size();
    const std::uint64_t alwaysEmpty = m.star | m.dosStar;
    std::uint64_t current = 1;
    std::size_t pos = 0;
    for (;;) {
        bool atEnd = pos >= name.size();
        bool isDot = !atEnd && name[pos] == '.';
        std::uint64_t empty =
            alwaysEmpty | ((atEnd || isDot) ? m.dosQm : 0) | (atEnd ? m.dosDot : 0);
        for (std::uint64_t grown = current | ((current & empty) << 1); grown != current;
             grown = current | ((current & empty) << 1)) {
            current = grown;
        }
        if (atEnd) return (current & accept) != 0;

        std::size_t width = CharWidth(name, pos);
        auto lead = static_cast<unsigned char>(name[pos]);
        std::uint64_t stay = current & (m.star | ((isDot && pos == lastDot) ? 0 : m.dosStar));
        std::uint64_t advance = current & (isDot ? m.dosDot : m.dosQm);
        if (width == 1) {
            advance |= current & m.byte[lead];
        } else if (std::uint64_t wide = current & m.wide) {
            auto trail = static_cast<unsigned char>(name[pos + 1]);
            for (std::size_t i = 0; i < tokens_.size(); ++i) {
                if ((wide >> i & 1) && tokens_[i].lead == lead && tokens_[i].trail == trail)
                    advance |= std::uint64_t{1} << i;
            }
        }
        current = stay | (advance << 1);
        if (current == 0) return false;
        pos += width;
    }
}

// A state machine over the token positions, fed one character at a time, so that any
// pattern costs at most tokens x characters steps.
bool Wildcard::MatchesGeneral(std::string_view name) const {
    std::size_t lastDot = std::string_view::npos;
    for (std::size_t i = 0; i < name.size(); i += CharWidth(name, i)) {
        if (name[i] == '.') lastDot = i;
    }

    const std::size_t n = tokens_.size();
    std::bitset<kMaxTokens + 1> current;
    std::bitset<kMaxTokens + 1> next;
    current.set(0);
    std::size_t pos = 0;
    for (;;) {
        bool atEnd = pos >= name.size();
        bool isDot = !atEnd && name[pos] == '.';
        // Moves that take no character; they only go forward, so one pass is enough.
        for (std::size_t i = 0; i < n; ++i) {
            if (!current.test(i)) continue;
            switch (tokens_[i].kind) {
                case Kind::Star:
                case Kind::DosStar:
                    current.set(i + 1);
                    break;
                case Kind::DosQm:
                    if (atEnd || isDot) current.set(i + 1);
                    break;
                case Kind::DosDot:
                    if (atEnd) current.set(i + 1);
                    break;
                case Kind::Literal:
                    break;
            }
        }
        if (atEnd) return current.test(n);

        std::size_t width = CharWidth(name, pos);
        auto lead = static_cast<unsigned char>(name[pos]);
        auto trail = width == 2 ? static_cast<unsigned char>(name[pos + 1]) : 0;
        next.reset();
        for (std::size_t i = 0; i < n; ++i) {
            if (!current.test(i)) continue;
            const Token& t = tokens_[i];
            switch (t.kind) {
                case Kind::Star:
                    next.set(i);
                    break;
                case Kind::DosStar:
                    if (!(isDot && pos == lastDot)) next.set(i);
                    break;
                case Kind::DosQm:
                    if (!isDot) next.set(i + 1);
                    break;
                case Kind::DosDot:
                    if (isDot) next.set(i + 1);
                    break;
                case Kind::Literal:
                    if (width == 2 ? (t.trail != 0 && t.lead == lead && t.trail == trail)
                                   : (t.trail == 0 && t.lead == LowerByte(lead)))
                        next.set(i + 1);
                    break;
            }
        }
        if (next.none()) return false;
        current = next;
        pos += width;
    }
}

bool MatchesWildcard(std::string_view patternCp932, std::string_view nameCp932) {
    std::optional<Wildcard> w = Wildcard::Compile(patternCp932);
    return w && w->Matches(nameCp932);
}

}  // namespace tolmi
