/*
 * Marks the rows whose rule writes a trace keeps, looking up each row's account text in a set of
 * the watched ones.
 */
#include "export/month_trace.h"

#include <unordered_set>

#include "table/names.h"

namespace tarvek {

std::vector<std::uint8_t> watched_rows(const MonthTrace& trace, const Table& before_rules) {
  std::vector<std::uint8_t> out(before_rules.rows(), trace.watch_every_row ? 1 : 0);
  // The marks are already final here, all 1 or all 0, so the account column is not read.
  if (trace.watch_every_row || trace.watched_accounts.empty()) return out;
  const std::unordered_set<std::string_view> wanted(trace.watched_accounts.begin(), trace.watched_accounts.end());
  const Column& account = before_rules.at(names::kSkrAccount);
  for (std::size_t r = 0; r < out.size(); ++r) {
    const std::optional<std::string_view> text = account.text_or_missing(r);
    out[r] = text && wanted.count(*text) > 0;
  }
  return out;
}

}  // namespace tarvek
