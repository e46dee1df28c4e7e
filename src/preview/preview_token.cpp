/*
 * Draws the token's bytes from getrandom, spells them in hex and compares a given token with the
 * run's; a failed draw yields an empty string, which the comparison then refuses.
 */
#include "preview/preview_token.h"

#include <sys/random.h>

#include <cerrno>
#include <cstddef>

namespace zorvex {

namespace {

constexpr std::size_t TOKEN_BYTES = 16;

bool fill_random(unsigned char* bytes, std::size_t count)
{
    std::size_t got = 0;
    while (got < count) {
        const ssize_t n = getrandom(bytes + got, count - got, 0);
        // A signal can interrupt the wait for the random source; no bytes came, so ask again.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        got += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

std::string new_preview_token()
{
    unsigned char bytes[TOKEN_BYTES];
    if (!fill_random(bytes, TOKEN_BYTES)) return {};
    static constexpr char HEX[] = "0123456789abcdef";
    std::string token;
    for (const unsigned char b : bytes) {
        // The high half goes first: byte 0xA7 gives 'a' and then '7'.
        token += HEX[b >> 4];
        token += HEX[b & 15];
    }
    return token;
}

bool token_matches(const std::string& given, const std::string& token)
{
    if (given.size() != token.size() || token.empty()) return false;
    unsigned char difference = 0;
    for (std::size_t i = 0; i < token.size(); ++i)
        difference |= static_cast<unsigned char>(given[i] ^ token[i]);
    return difference == 0;
}

}  // namespace zorvex
