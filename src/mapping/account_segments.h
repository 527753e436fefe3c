// The split of the SKR51 account into its six segment columns Marke,
// Standort, Konto_Nr, Kostenstelle, Absatzkanal and Kostentraeger. The same
// accounts recur every month, so a run splits each account text once and a
// month's segment columns are copies of codes.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "table/table.h"

namespace tarvek {

// The segments of every text of one pool of accounts, by code; kept by the
// run and handed to each month. The segment columns it gives share one pool
// per segment from month to month.
class AccountSegments {
 public:
  // The six segment columns of the accounts `keys` (a Text column, none
  // missing), row for row; a segment an account lacks is missing. `parts`
  // gets each row's number of parts, seven meaning more than six.
  std::vector<Column> columns_of(const Column& keys, std::vector<std::uint8_t>* parts);

 private:
  // Splits the texts of the pool that came since the last call; a column of
  // another pool starts afresh.
  void cover(const Column& keys);

  std::shared_ptr<TextPool> pool_;  // held, so that no other pool takes its place
  std::vector<Column> by_code_;     // the six segment columns, one row per code of pool_
  std::vector<std::uint8_t> parts_;  // by code
};

// Adds Konto_Nr_SKR51 (a copy of `keys`, the account of each row as the
// pivot's keys give it) and the six segment columns; throws unless the largest number
// of parts is six, naming the first account with the largest number and
// `source`, the file the accounts come from.
Table& split_account_segments(Table& working, const Column& keys, AccountSegments& segments,
                              std::string_view source = {});

// The same with the row labels as the accounts, split afresh.
Table& split_account_segments(Table& working, std::string_view source = {});

}  // namespace tarvek
