// The join of the tables of several balance files into one table.
#pragma once

#include <string_view>
#include <vector>

#include "table/names.h"
#include "table/table.h"

namespace tarvek {

// The amount and quantity columns of the balance files: doubles in every
// file and after the join, even where all their cells are whole numbers.
inline constexpr std::string_view kAmountColumns[] = {names::kDebitAmount, names::kCreditAmount,
                                                      names::kDebitQuantity, names::kCreditQuantity};

// Whether `name` is one of kAmountColumns.
inline bool is_amount_column(std::string_view name) {
  for (std::string_view amount : kAmountColumns)
    if (name == amount) return true;
  return false;
}

// Rows in table order, columns united by name in order of first appearance
// (a repeated name within one table: its first column counts), cells of
// columns a table lacks missing. A column stays whole numbers only when it
// is so in every table and no table lacks it, and the amount and quantity
// columns are doubles in any case; numbers of both kinds give doubles, and
// numbers meeting texts give a mixed column. The tables are taken apart.
Table join_balance_tables(std::vector<Table> tables);

}  // namespace tarvek
