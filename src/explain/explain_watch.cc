/*
 * Turns the spellings of one key into a sorted, duplicate-free list of accounts to watch, or into
 * a watch on every row, in which case the translation file is not even opened.
 */
#include "explain/explain_watch.h"

#include <algorithm>

#include "ledger/bookings.h"
#include "ledger/input_csv.h"
#include "ledger/translation.h"
#include "mapping/account_translation.h"
#include "mapping/records.h"
#include "table/names.h"

namespace tarvek {

RuleWatch rule_watch(const std::string& translation_file, const std::vector<std::string>& keys) {
  RuleWatch watch;
  // A valid record's CostAccountingString is all digits.
  for (const std::string& key : keys) watch.every_row = watch.every_row || all_digits(key);
  if (watch.every_row) return watch;
  const Table translation = translation_table(read_translation_file(translation_file), translation_file);
  const TranslationIndex index(translation);
  const Column& skr = translation.at(names::kSkrAccount);
  for (const std::string& key : keys) {
    watch.accounts.push_back(key);
    // A spelling may match several translation rows, and each row adds its SKR51 account; with no
    // match, only the spelling itself is watched.
    for (const std::string& dealer : {key, statistics_account(key)})
      for (std::uint32_t t : index.rows_of(dealer)) watch.accounts.emplace_back(skr.text(t));
  }
  // unique drops only neighbouring duplicates, so the sort must come first.
  std::sort(watch.accounts.begin(), watch.accounts.end());
  watch.accounts.erase(std::unique(watch.accounts.begin(), watch.accounts.end()), watch.accounts.end());
  return watch;
}

}  // namespace tarvek
