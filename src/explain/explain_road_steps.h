// The steps of building a key's road (explain_road.h), each its own part of
// the road: the balance rows, the working rows and the records.
#pragma once

#include <cstddef>
#include <vector>

#include "explain/explain_road.h"

namespace tarvek {

// The balance rows of the picked bookings and of the key, with their lines
// and fields read from their files; the carry-forward booking last. Files
// are named as the trace has them.
std::vector<RoadBalanceRow> road_balance_rows(const MonthTrace& trace, const Selection& selection);

// The working rows of the selected accounts, in working-table order; the
// rows that passed validation are added to `valid_rows`.
std::vector<RoadWorkingRow> road_working_rows(const ExplainedMonth& month, const Selection& selection,
                                              std::vector<std::size_t>& valid_rows);

// The records that the working rows `valid_rows` went into, in records
// order, each with every valid row that sums into it.
std::vector<RoadRecord> road_records(const ExplainedMonth& month, const std::vector<std::size_t>& valid_rows);

}  // namespace tarvek
