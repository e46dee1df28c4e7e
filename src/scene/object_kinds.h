// The object kinds of the scene language, registered once. Each row names the
// statements that make an object of the kind (the reserved word each begins with and its
// reader) and the kind's line in the statistics report (its name and the two counters
// its intersection tests add to). read_object dispatches through the rows; the report
// prints their lines in the rows' order, which is the report's fixed order. A new shape
// is its geometry files, its statement reader and one row here, besides its two counters
// in Statistics_Record and its word in the reserved words.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <span>

#include "base/statistics.h"
#include "geometry/object_model.h"

namespace zorvex {

// Reads one statement, its reserved word just read, up to and including its closing
// brace, and returns the new object.
using Statement_Reader = std::unique_ptr<Object> (*)();

// The word of a row's unused places.
constexpr int NO_WORD = -1;

struct Object_Statement {
    int word = NO_WORD;  // a Token_Kind
    Statement_Reader read = nullptr;
};

// CSG has the most statements: union, merge, intersection, difference and composite.
constexpr std::size_t MOST_STATEMENTS_OF_A_KIND = 5;

struct Object_Kind {
    // The report's name of the kind, in at most 13 columns; null for kinds that are
    // never tested against rays themselves (CSG, light sources), which have no line.
    const char* report_name = nullptr;
    Statistics_Counter tests = nullptr;
    Statistics_Counter succeeded = nullptr;
    std::array<Object_Statement, MOST_STATEMENTS_OF_A_KIND> statements{};
};

// Every kind, those with a report line first and in the report's order.
std::span<const Object_Kind> object_kinds();

// The reader of the statement that begins with the reserved word, or null when no
// object statement begins with it.
Statement_Reader object_statement_reader(int word);

}  // namespace zorvex
