// The translation table: the translation file reduced to its six mapping
// columns, each distinct row once, plus the carry-forward translation row that
// maps the carry-forward account onto itself.
#pragma once

#include <string>

#include "table/table.h"

namespace tarvek {

// The rows of the file that repeat an earlier row in every column, with all
// the file's columns, the flag column "duplicated" last, and the rows'
// zero-based positions as labels.
Table duplicate_report(const Table& file_table);

// Throws naming the missing columns, or when the file has no data rows.
Table translation_table(const Table& file_table, const std::string& path);

}  // namespace tarvek
