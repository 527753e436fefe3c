// Classification of the working table (Bilanz, Kontoart, Konto_1), the make
// codes from the make list, the debug sums, and the ordered rule table that
// corrects cost centre, cost carrier and sales channel.
#pragma once

#include <vector>

#include "table/make_site.h"
#include "table/table.h"

namespace tarvek {

void classify(Table& working);

// Appends Marke_HBV: the code of the first make-list entry of the row's make
// number (a row appears once even when its make has several entries); make
// "99" where there is none. Rows are then labelled 0, 1, 2, ...
void join_make_codes(Table& working, const std::vector<MakeEntry>& makes);

struct DebugSums {
  Table by_kind;             // per Kontoart
  Table by_kind_and_first;   // per Kontoart and Konto_1
  Table by_account;          // per Konto_Nr: also the debug report
};
DebugSums debug_sums(const Table& working);

// The seventeen rules in order; each flag is computed once from the values
// the earlier rules left.
void apply_rules(Table& working);

}  // namespace tarvek
