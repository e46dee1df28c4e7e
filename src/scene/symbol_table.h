// The symbol table: every identifier read from the scene gets a number, 1, 2, ... in the
// order in which it is first read. Symbols are never removed while a scene is open.
// Each symbol also carries the token its name makes: "undeclared identifier" until the
// parser stores a declared value under it, then the identifier token of that value's
// kind, so the tokenizer classifies a name in constant time.
#pragma once

#include <string_view>

namespace zorvex {

// Largest Max_Symbols a symbol table is made for; more is refused as out of memory
// before anything is allocated. Far above what any scene can use: the parser keeps at
// most 999 declared identifiers.
constexpr int MAX_SYMBOL_TABLE_SIZE = 1000000;

// Empties the table for a new scene.
void clear_symbol_table();
// Frees every name.
void release_symbol_table();

// Number of symbols in use.
int symbol_count();
// The number of the first symbol (lowest number) whose name matches, or 0. With
// ignore_case lower case letters are turned into upper case before comparing.
int find_symbol(std::string_view name, bool ignore_case);
// Stores a copy of the name as symbol symbol_count() + 1 and answers its number; the
// caller has checked the Max_Symbols limit. Its token starts as "undeclared identifier".
int add_symbol(std::string_view name);

// The parser's hook: after storing a declared value under a symbol, it records the
// identifier token of the value's kind (FLOAT_ID_TOKEN ...). From the next token on,
// the name reads as that token. Symbols outside 1 ... symbol_count() are ignored.
void set_symbol_kind(int symbol, int kind_token);
// The token the symbol's name makes: IDENTIFIER_TOKEN until a value is declared.
int symbol_kind(int symbol);

}  // namespace zorvex
