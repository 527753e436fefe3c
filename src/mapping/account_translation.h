// Translation of the bookings to SKR51 accounts: the inner join with the
// translation table on the dealer account, the normalisation of foreign makes
// and sites of no interest, and the make and site lists of the period.
#pragma once

#include <string_view>
#include <vector>

#include "mapping/make_site.h"
#include "table/table.h"

namespace tarvek {

// Rows of one dealer account stand together, accounts in order of first
// appearance; within an account, booking order, then translation order. The
// result holds the `carried` booking columns (all when empty) and the five
// translation columns; it counts bookings.cols() + 5 columns in the log.
Table join_translation(const Table& bookings, const Table& translation,
                       const std::vector<std::string_view>& carried = {});

// Fremdmarke / Standort_egal flags; make "99" for foreign makes and site code
// "0000" for foreign makes and sites of no interest.
void normalise_codes(Table& translated);

std::vector<MakeEntry> make_list(const Table& translated);
std::vector<SiteEntry> site_list(const Table& translated);

}  // namespace tarvek
