#include "scene/symbol_table.h"

#include <string>
#include <vector>

#include "scene/reserved_words.h"
#include "scene/word_hash.h"

namespace zorvex {

namespace {

constexpr std::size_t INITIAL_BUCKETS = 1024;

// Names and kinds indexed by symbol number (entry 0 unused). Each hash bucket chains
// its symbols in increasing number, so the first match in a chain is the first symbol
// a linear search in number order would find.
struct Symbol_Table_Record {
    std::vector<std::string> Names{1};
    std::vector<int> Kinds{IDENTIFIER_TOKEN};
    std::vector<int> Next{0};  // next symbol in the same bucket, 0 at the end
    std::vector<int> Heads;    // first symbol of each bucket, 0 when empty
    std::vector<int> Tails;    // last symbol of each bucket
};

Symbol_Table_Record Symbols;

std::size_t bucket_of(std::string_view name)
{
    return folded_hash(name) & (Symbols.Heads.size() - 1);
}

void chain_symbol(int symbol)
{
    const std::size_t bucket = bucket_of(Symbols.Names[static_cast<std::size_t>(symbol)]);
    Symbols.Next[static_cast<std::size_t>(symbol)] = 0;
    if (Symbols.Heads[bucket] == 0) {
        Symbols.Heads[bucket] = symbol;
    } else {
        Symbols.Next[static_cast<std::size_t>(Symbols.Tails[bucket])] = symbol;
    }
    Symbols.Tails[bucket] = symbol;
}

// Doubles the buckets and chains every symbol again in number order.
void grow_buckets()
{
    Symbols.Heads.assign(Symbols.Heads.size() * 2, 0);
    Symbols.Tails.assign(Symbols.Heads.size(), 0);
    for (int symbol = 1; symbol <= symbol_count(); ++symbol) chain_symbol(symbol);
}

}  // namespace

void clear_symbol_table()
{
    Symbols = Symbol_Table_Record{};
    Symbols.Heads.assign(INITIAL_BUCKETS, 0);
    Symbols.Tails.assign(INITIAL_BUCKETS, 0);
}

void release_symbol_table()
{
    Symbols = Symbol_Table_Record{};
}

int symbol_count()
{
    return static_cast<int>(Symbols.Names.size()) - 1;
}

int find_symbol(std::string_view name, bool ignore_case)
{
    if (Symbols.Heads.empty()) return 0;
    for (int symbol = Symbols.Heads[bucket_of(name)]; symbol != 0;
         symbol = Symbols.Next[static_cast<std::size_t>(symbol)]) {
        if (words_match(name, Symbols.Names[static_cast<std::size_t>(symbol)], ignore_case)) {
            return symbol;
        }
    }
    return 0;
}

int add_symbol(std::string_view name)
{
    if (Symbols.Heads.empty()) clear_symbol_table();
    Symbols.Names.emplace_back(name);
    Symbols.Kinds.push_back(IDENTIFIER_TOKEN);
    Symbols.Next.push_back(0);
    const int symbol = symbol_count();
    if (static_cast<std::size_t>(symbol) > Symbols.Heads.size()) {
        grow_buckets();
    } else {
        chain_symbol(symbol);
    }
    return symbol;
}

void set_symbol_kind(int symbol, int kind_token)
{
    if (symbol < 1 || symbol > symbol_count()) return;
    Symbols.Kinds[static_cast<std::size_t>(symbol)] = kind_token;
}

int symbol_kind(int symbol)
{
    if (symbol < 1 || symbol > symbol_count()) return IDENTIFIER_TOKEN;
    return Symbols.Kinds[static_cast<std::size_t>(symbol)];
}

}  // namespace zorvex
