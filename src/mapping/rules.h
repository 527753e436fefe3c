// Classification of the working table (Bilanz, Kontoart, Konto_1), the make
// codes from the make list, the debug sums, and the ordered rule table that
// corrects cost centre, cost carrier and sales channel.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "mapping/make_site.h"
#include "table/table.h"

namespace re2 {
class RE2;
}

namespace tarvek {

// The patterns of the classification and of the rule table, compiled once:
// a run builds one and hands it to every month.
class RulePatterns {
 public:
  RulePatterns();
  ~RulePatterns();
  RulePatterns(const RulePatterns&) = delete;
  RulePatterns& operator=(const RulePatterns&) = delete;

  // The compiled form of a pattern of the tables; throws Error for any other.
  const re2::RE2& compiled(const std::string& pattern) const;

 private:
  std::unordered_map<std::string, std::unique_ptr<re2::RE2>> compiled_;
};

// Appends Bilanz (the account starts with 0, 1 or 3), Kontoart ("3" for
// statistics and class-9 accounts, else "1" for balance and "2" for other
// accounts) and Konto_1 (the first character of the account).
void classify(Table& working, const RulePatterns& patterns);

// Appends Marke_HBV: the code of the first make-list entry of the row's make
// number (a row appears once even when its make has several entries); make
// "99" where there is none. Rows are then labelled 0, 1, 2, ...
void join_make_codes(Table& working, const std::vector<MakeEntry>& makes);

// The sums of the amount columns per Kontoart, per Kontoart and Konto_1, and
// per Konto_Nr, keys in text order; rows with a missing key are left out.
struct DebugSums {
  Table by_kind;             // per Kontoart
  Table by_kind_and_first;   // per Kontoart and Konto_1
  Table by_account;          // per Konto_Nr: also the debug report
};
// The three debug tables of the working table; throws when a key column is absent.
DebugSums debug_sums(const Table& working);

// The flag columns of the rules that join two or more tests: such a flag
// holds no missing value. In rule order.
std::vector<std::string_view> rule_flags_without_missing();

// A write of a rule into one segment cell of a watched row.
struct RuleChange {
  std::size_t row;
  std::string_view flag;    // the rule's flag column; Bilanz for the rule that tests that flag
  std::string_view column;  // the segment written
  std::optional<std::string> from;  // nullopt: the cell was missing
  std::string to;
};

// What apply_rules reports when asked: every write into the rows marked in
// `watched` (one mark per row of the working table), in the order written.
struct RuleTrace {
  std::vector<std::uint8_t> watched;
  std::vector<RuleChange> changes;
};

// Applies the seventeen rules in order, appending each rule's flag column;
// each flag is computed once from the values the earlier rules left. With a
// `trace`, its watched rows' writes are recorded there.
void apply_rules(Table& working, const RulePatterns& patterns, RuleTrace* trace = nullptr);

}  // namespace tarvek
