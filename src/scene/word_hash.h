// Case rules for scene words: comparison with or without regard to case, and a hash of
// the case-folded word that serves both, so one hash table answers either lookup.
#pragma once

#include <cstdint>
#include <string_view>

namespace zorvex {

// Case-insensitive comparison turns lower case letters into upper case.
constexpr unsigned char fold_case(unsigned char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 'a' + 'A') : c;
}

constexpr bool words_match(std::string_view a, std::string_view b, bool ignore_case)
{
    if (a.size() != b.size()) return false;
    // Inline rather than memcmp: scene words are short, and most are compared with a
    // keyword that they spell exactly.
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto x = static_cast<unsigned char>(a[i]);
        const auto y = static_cast<unsigned char>(b[i]);
        if (x != y && (!ignore_case || fold_case(x) != fold_case(y))) return false;
    }
    return true;
}

// FNV-1a over the case-folded characters.
inline std::uint32_t folded_hash(std::string_view word)
{
    std::uint32_t hash = 2166136261u;
    for (char c : word) {
        hash = (hash ^ fold_case(static_cast<unsigned char>(c))) * 16777619u;
    }
    return hash;
}

}  // namespace zorvex
