// The translation table: the translation file reduced to its six mapping
// columns, each distinct row once, plus the carry-forward translation row that
// maps the carry-forward account onto itself.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "table/table.h"

namespace tarvek {

// The rows of the file that repeat an earlier row in every column, with all
// the file's columns, the flag column "duplicated" last, and the rows'
// zero-based positions as labels.
Table duplicate_report(const Table& file_table);

// Throws naming the missing columns, or when the file has no data rows.
// `file_rows`, when given, receives the file's zero-based data row of each
// row of the result (SIZE_MAX for the carry-forward row the file lacks).
Table translation_table(const Table& file_table, const std::string& path,
                        std::vector<std::size_t>* file_rows = nullptr);

}  // namespace tarvek
