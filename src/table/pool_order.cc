#include "table/pool_order.h"

#include <algorithm>
#include <string_view>
#include <utility>

namespace tarvek {

PoolOrder sort_pool(const TextPool* pool) {
  PoolOrder out;
  const std::size_t n = pool ? pool->size() : 0;
  // The texts are sorted as views beside their codes, read from the pool once.
  std::vector<std::pair<std::string_view, std::uint32_t>> texts(n);
  for (std::uint32_t code = 0; code < n; ++code) texts[code] = {pool->at(code), code};
  std::sort(texts.begin(), texts.end());
  out.sorted.resize(n);
  for (std::size_t i = 0; i < n; ++i) out.sorted[i] = texts[i].second;
  out.rank.resize(n);
  for (std::uint32_t i = 0; i < n; ++i) out.rank[out.sorted[i]] = i;
  return out;
}

const PoolOrder& PoolOrders::of(const Column& column) {
  const std::shared_ptr<TextPool>& pool = column.pool();
  if (!pool) return none_;
  // Pools that are gone leave first: their address may be a new pool's.
  std::erase_if(entries_, [](const std::unique_ptr<Entry>& e) { return e->pool.expired(); });
  auto it = std::find_if(entries_.begin(), entries_.end(),
                         [&](const std::unique_ptr<Entry>& e) { return e->address == pool.get(); });
  if (it == entries_.end()) {
    auto entry = std::make_unique<Entry>();
    entry->pool = pool;
    entry->address = pool.get();
    entry->order = sort_pool(pool.get());
    entries_.push_back(std::move(entry));
    return entries_.back()->order;
  }
  // Texts added since are sorted among themselves and merged in: a month
  // adds a few texts to a pool of tens of thousands.
  PoolOrder& order = (*it)->order;
  const std::size_t known = order.sorted.size(), now = pool->size();
  if (known == now) return order;
  for (std::size_t code = known; code < now; ++code) order.sorted.push_back(static_cast<std::uint32_t>(code));
  auto by_text = [&](std::uint32_t a, std::uint32_t b) { return pool->at(a) < pool->at(b); };
  const auto middle = order.sorted.begin() + static_cast<std::ptrdiff_t>(known);
  std::sort(middle, order.sorted.end(), by_text);
  std::inplace_merge(order.sorted.begin(), middle, order.sorted.end(), by_text);
  order.rank.resize(now);
  for (std::uint32_t i = 0; i < now; ++i) order.rank[order.sorted[i]] = i;
  return order;
}

}  // namespace tarvek
