// The month's pivot (pivot_joined, with the text order of its keys' pool
// kept in `orders`) of a table of rows as pivot_periods takes them: each key
// is its own dealer account with one translation row to itself, so that the
// join keeps every row that has a key. The translation rows share the pool
// of the rows' key column, a Text column, so that months taken from one
// table keep one pool order, as the months of a run do.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "mapping/account_translation.h"
#include "mapping/pivot.h"
#include "table/names.h"
#include "table/table.h"

namespace tarvek::testing {

inline PivotWithKeys pivot_kept_order(const Table& rows, std::string_view key_column, PoolOrders& orders,
                                      std::string_view source = {}) {
  const Column& key = rows.at(key_column);
  std::vector<std::size_t> first_rows;
  std::vector<std::uint8_t> seen(key.pool_size());
  for (std::size_t r = 0; r < key.size(); ++r) {
    if (key.is_missing(r) || seen[key.codes()[r]]) continue;
    seen[key.codes()[r]] = 1;
    first_rows.push_back(r);
  }
  Table translation;
  Column dealer = key.take(first_rows);
  dealer.name = std::string(names::kDealerAccount);
  translation.add(std::move(dealer));
  translation.add(key.take(first_rows));
  const TranslationIndex index(translation);
  DealerTranslations dealers(index);
  const JoinOrder order(key, dealers);
  return pivot_joined(order, translation.at(key_column), rows.at(names::kPeriod), rows.at(names::kAmount), orders,
                      source);
}

}  // namespace tarvek::testing
