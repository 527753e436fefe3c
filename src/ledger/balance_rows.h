// The balance rows: every balance file of a base folder read and joined
// into one table, in the order the files are listed.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ledger/balance_amounts.h"
#include "ledger/row_origin.h"
#include "table/table.h"

namespace tarvek {

// One balance file: the first two columns are text, and the amount and
// quantity columns (kAmountColumns) are always doubles. A header without the
// dealer account or the period key is an error naming the file, before any
// row is read; otherwise throws as read_input_csv does. `reserve_bytes`:
// columns get room for the rows of this many bytes (to join further files
// onto them without growing). `builds` and `names` as InputOptions::builds
// and read_input_csv say: the columns to build besides the key columns, and
// the names of all the file's columns.
Table read_balance_file(const std::string& path, std::size_t reserve_bytes = 0,
                        bool (*builds)(std::string_view name) = nullptr, std::vector<std::string>* names = nullptr);

// The bytes of all files that exist among `paths`.
std::size_t total_file_bytes(const std::vector<std::string>& paths);

// Sees each balance file's table as read, before it is joined, with the
// names of all the file's columns (those not built included), the number of
// its first row in the balance rows and its path; it may take columns out of
// the table, which are then not joined.
using TakeFromFile = std::function<void(Table& file, const std::vector<std::string>& names, std::size_t first_row,
                                        const std::string& path)>;

// Reads every balance file in order and joins them as join_balance_tables
// does; throws Error naming `data_dir` (the folder the paths were listed
// from) when there is none, and as read_balance_file does. `rows_per_file`,
// when given, receives each file's number of rows; `take`, when given, sees
// each file first. `builds`, when given, names the columns to build besides
// the key columns: the others are read past, as InputOptions::builds says.
Table read_balance_rows(const std::string& data_dir, const std::vector<std::string>& paths,
                        std::vector<std::size_t>* rows_per_file = nullptr, const TakeFromFile& take = nullptr,
                        bool (*builds)(std::string_view name) = nullptr);

// The balance rows as a run holds them, reduced as each file is read to what
// reaches an output: the four amount and quantity columns to the two amounts
// of each row, the other columns to the dealer account, the period key and
// any column named like a translated column. No file's full table is held
// longer than it takes to read it.
struct BalanceRows {
  Table rows;              // the columns kept
  BalanceAmounts amounts;  // of the same rows
  RowOrigin origin;        // the file of each row
  std::size_t columns = 0;  // all balance columns of all files, the kept and the others
};

// Reads the balance files as read_balance_rows does, taking the amounts out
// of each file; throws as read_balance_rows does.
BalanceRows read_balance_rows_and_amounts(const std::string& data_dir, const std::vector<std::string>& paths);

}  // namespace tarvek
