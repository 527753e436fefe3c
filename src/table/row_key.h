// Byte keys of cells and rows for hashing: two cells get the same key exactly
// when they are equal (texts byte for byte, numbers as numbers, missing equal
// to missing), whatever their column's kind.
#pragma once

#include <string>

#include "table/table.h"

namespace tarvek {

// Appends the key of the cell at `row` of `column` to `key`; the keys of a
// row's cells appended one after another never run into each other.
void append_cell_key(std::string& key, const Column& column, std::size_t row);

}  // namespace tarvek
