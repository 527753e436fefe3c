// The period pivot: one row per key (SKR51 or dealer account) in text order,
// one column per period column that occurs, cells as compensated sums, and a
// total column and total row both named "CumulatedYear". Also the split of the
// SKR51 account into its six segment columns.
#pragma once

#include <string_view>
#include <vector>

#include "table/table.h"

namespace tarvek {

// Pivots the columns `key_column`, "period" and "amount" of `rows`. The label
// of the result is named after the key column. Rows with a missing key are
// left out. A total is missing when none of its rows has an amount, except
// the grand total, a plain sum from 0.0 that is always there. Throws when
// `rows` has none, or a key is "CumulatedYear"; the error names `source`,
// the file the keys come from.
Table pivot_periods(const Table& rows, std::string_view key_column, std::string_view source = {});

// The amount columns of a pivoted table and of the working table built on it:
// the period columns and CumulatedYear, which the pivot puts first; the
// columns added later follow them.
std::vector<const Column*> amount_columns(const Table& pivoted);

// Adds Konto_Nr_SKR51 (a copy of the row label) and the six segment columns
// Marke, Standort, Konto_Nr, Kostenstelle, Absatzkanal, Kostentraeger; throws
// unless the largest number of parts is six.
Table& split_account_segments(Table& working, std::string_view source = {});

}  // namespace tarvek
