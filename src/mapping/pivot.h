// The period pivot: one row per key (SKR51 or dealer account) in text order,
// one column per period column that occurs, cells as compensated sums, and a
// total column and total row both named "CumulatedYear".
#pragma once

#include <string_view>
#include <vector>

#include "table/pool_order.h"
#include "table/table.h"

namespace tarvek {

// Pivots the columns `key_column`, "period" and "amount" of `rows`. The label
// of the result is named after the key column. Rows with a missing key are
// left out. A total is missing when none of its rows has an amount, except
// the grand total, a plain sum from 0.0 that is always there. Throws when
// `rows` has none, or a key is "CumulatedYear"; the error names `source`,
// the file the keys come from.
Table pivot_periods(const Table& rows, std::string_view key_column, std::string_view source = {});

// A pivot and the label of each of its rows as a Text column named after the
// key column: taken from the key column (so sharing its pool) when that is a
// Text column, the total row's "CumulatedYear" added to that pool.
struct PivotWithKeys {
  Table table;
  Column keys;
};

class JoinOrder;

// The month's pivot: pivot_periods over the joined table of a month, without
// building it, with the text order of the key's pool taken from (and kept
// in) `orders`, and the label of each row. The rows are those of `order`,
// the key of each from the translation's Text column `key`, its period and
// amount from the bookings' columns `period` and `amount`. The label is
// named after `key`.
PivotWithKeys pivot_joined(const JoinOrder& order, const Column& key, const Column& period, const Column& amount,
                           PoolOrders& orders, std::string_view source = {});

// The amount columns of a pivoted table and of the working table built on it:
// the period columns and CumulatedYear, which the pivot puts first; the
// columns added later follow them.
std::vector<const Column*> amount_columns(const Table& pivoted);

}  // namespace tarvek
