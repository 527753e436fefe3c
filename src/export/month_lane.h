// What the stages of a month keep from one month to the next, on one lane of
// a run: months on different lanes are worked out at the same time, so each
// lane has its own. The caches hold what depends only on texts that recur
// every month (their order, an account's segments, its statistics spelling,
// a dealer account's translation rows).
//
// A month's stages add texts to the pools of the run's balance rows (the
// opening key, the carry-forward account, statistics spellings) and of the
// translation table's SKR51 accounts (the total row's key). The first lane
// uses the run's tables as they are; every other lane works on copies with
// pools of their own, so that no pool is written by two threads. Codes stay
// the same in a copy, and no output depends on codes, only on texts.
#pragma once

#include <cstddef>
#include <optional>

#include "ledger/bookings.h"
#include "mapping/account_segments.h"
#include "mapping/account_translation.h"
#include "table/pool_order.h"
#include "table/table.h"

namespace tarvek {

struct MonthLane {
  // True for every lane but the first: it works on copies of the run's tables.
  bool own_copies = false;

  PoolOrders text_orders;
  AccountSegments account_segments;
  StatisticsSpellings statistics_spellings;
  std::optional<DealerTranslations> dealers;  // set with the tables below

  // The balance rows and the translation's SKR51 accounts the lane's months
  // read; null until the lane's first month, once the run's inputs are read.
  const Table* balance_rows = nullptr;
  const Column* skr_accounts = nullptr;
  // The lane's own copies, when own_copies.
  std::optional<Table> balance_rows_copy;
  std::optional<Column> skr_accounts_copy;
};

}  // namespace tarvek
