// Tables that give tokens the numbers they stand for in the records the statements fill
// (a pattern type, a normal type, a picture kind).
#pragma once

#include <cstddef>

namespace zorvex {

struct Token_Number {
    int token;
    int number;
};

// The number the table gives the token, or `none` when the table does not hold it.
template <std::size_t N>
constexpr int token_number(const Token_Number (&table)[N], int token, int none)
{
    for (const Token_Number& entry : table) {
        if (entry.token == token) {
            return entry.number;
        }
    }
    return none;
}

}  // namespace zorvex
