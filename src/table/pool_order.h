// The text order of the codes of text pools, kept from month to month: the
// months of a run take their keys from the same pools (the translation
// table's accounts, the balance rows' dealer accounts), whose codes keep
// their texts while a pool grows, so each pool is sorted once rather than
// each month's distinct texts.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "table/column.h"

namespace tarvek {

// Codes of one pool in text order, and the rank of every code in it.
struct PoolOrder {
  std::vector<std::uint32_t> sorted;  // every code of the pool, in text (byte) order
  std::vector<std::uint32_t> rank;    // by code: its position in `sorted`
};

class PoolOrders {
 public:
  // The order of the pool of `column`, a Text column (throws Error for
  // another kind); brought up to date when the pool has grown since it was
  // last asked for. The reference holds until the next call for the same pool.
  const PoolOrder& of(const Column& column);

 private:
  struct Entry {
    std::weak_ptr<TextPool> pool;  // not kept alive: a month's own pools go with the month
    const TextPool* address = nullptr;
    PoolOrder order;
  };
  std::vector<std::unique_ptr<Entry>> entries_;  // entries stay in place as others come and go
  PoolOrder none_;                                 // of a column that has no pool yet
};

// The order of the codes of `pool` (null: no codes).
PoolOrder sort_pool(const TextPool* pool);

}  // namespace tarvek
