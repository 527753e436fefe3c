// What explaining a month needs of its working out, kept by
// TARVEK::work_out_month when it is handed a trace: the bookings and the
// balance rows they came from, the join with the translation, the working
// table before the rules and the rules' writes. The export hands none.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "export/run_inputs.h"
#include "ledger/bookings.h"
#include "mapping/account_translation.h"
#include "mapping/rules.h"
#include "table/table.h"

namespace tarvek {

struct MonthTrace {
  // Set by the caller: the SKR51 accounts whose rows of the working table
  // have their rule writes kept; every row's with `watch_every_row`.
  std::vector<std::string> watched_accounts;
  bool watch_every_row = false;

  // The run's inputs, which outlive the month: the balance rows with their
  // files, and the translation table with its rows' data rows in the file.
  const BalanceInputs* balances = nullptr;
  const TranslationInputs* translation = nullptr;
  std::string translation_file;
  // The month's bookings with their `period` column, their balance rows and
  // kinds (BookingSet); empty for a month without data.
  BookingSet bookings;
  // The bookings' join with the translation rows.
  std::optional<JoinOrder> join;
  // The bookings without translation; nullopt when there are none.
  std::optional<Table> unmapped;
  // The SKR51 account of each row of the pivot (total row last), and its
  // make segment as split, before the make join.
  Column pivot_keys;
  Column split_makes;
  // The working table after the classification and the make join.
  Table before_rules;
  // The rules' writes into the watched rows.
  RuleTrace rules;
};

// One mark per row of `before_rules` (a working table with Konto_Nr_SKR51):
// set where the trace watches the row's account, or every row.
std::vector<std::uint8_t> watched_rows(const MonthTrace& trace, const Table& before_rules);

}  // namespace tarvek
