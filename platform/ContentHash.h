#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace tolmi {

// A 64-bit checksum of a byte stream (XXH3), fed in pieces so that a file never has to be
// held whole. It finds damage, not tampering: the run store lies in the user's own
// directory, beyond the reach of anyone the program should guard against.
class ContentHash {
  public:
    ContentHash();
    ~ContentHash();
    ContentHash(const ContentHash&) = delete;
    ContentHash& operator=(const ContentHash&) = delete;

    void Add(std::string_view bytes);
    std::uint64_t Value() const;

    static std::uint64_t Of(std::string_view bytes);

    // Sixteen lower-case hexadecimal digits, and back; FromHex refuses anything else.
    static std::string ToHex(std::uint64_t value);
    static bool FromHex(std::string_view hex, std::uint64_t& value);

  private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace tolmi
