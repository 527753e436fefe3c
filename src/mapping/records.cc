/*
 * Turns the corrected working table into export records and explains the rows that cannot become
 * one. validate_rows has to run first: the functions that read a working table look segments up by
 * the export names it sets and rely on the IsNumeric it appends. Rows that pass are grouped and
 * summed by records_table, while the rest are collected by invalid_rows and given a reason by
 * validation_failure. Bookings that never joined a translation take a separate path, from the join
 * order through unmapped_bookings into the pivot of unmapped_report.
 */
#include "mapping/records.h"

#include <absl/container/flat_hash_map.h>

#include <array>

#include "mapping/pivot.h"
#include "mapping/rules.h"
#include "table/compensated_sum.h"
#include "table/digits.h"
#include "table/names.h"
#include "table/text_groups.h"

namespace tarvek {

// Digits: 0 to 9 and the Latin-1 superscripts one, two and three.
bool all_digits(std::string_view s) {
  // Without this an empty text would pass the loop, and a row whose five parts are all empty would
  // count as numeric.
  if (s.empty()) return false;
  // Read as unsigned char: where char is signed, the byte 0xB9 would be -71 and never equal the
  // constant.
  for (unsigned char c : s)
    if (!(is_digit(static_cast<char>(c)) || c == 0xB9 || c == 0xB2 || c == 0xB3)) return false;
  return true;
}

namespace {

// The account of an export key is four digits.
constexpr std::size_t kAccountDigits = 4;

// The cost accounting string joins every segment but the account.
constexpr std::string_view kCostAccountingParts[] = {names::kExportMake, names::kExportSite, names::kExportOrigin,
                                                     names::kExportSalesChannel, names::kExportCostCarrier};

// The size is counted in bytes, so "7010" passes and "701" does not. A missing account is false
// before it is dereferenced.
bool valid_account(std::optional<std::string_view> account) {
  return account && all_digits(*account) && account->size() == kAccountDigits;
}

}  // namespace

void validate_rows(Table& t) {
  const std::pair<std::string_view, std::string_view> renames[] = {
      {names::kMake, names::kExportMake},
      {names::kSite, names::kExportSite},
      {names::kAccount, names::kExportAccount},
      {names::kCostCentre, names::kExportOrigin},
      {names::kSalesChannel, names::kExportSalesChannel},
      {names::kCostCarrier, names::kExportCostCarrier}};
  // Renamed in place, before the lookups below, which use the new names.
  for (const auto& [from, to] : renames) t.at(from).name = to;

  // These pointers, like `account` below, point into the columns of `t`, so no column may be added
  // until the row loop is done.
  std::vector<const Column*> parts;
  for (std::string_view p : kCostAccountingParts) parts.push_back(&t.at(p));
  Column cas(std::string(names::kCostAccountingString), ColumnKind::Text);
  std::vector<std::uint8_t> numeric(t.rows());
  const Column& account = t.at(names::kExportAccount);

  // The string of a row and whether it is all digits; nullopt when a part is missing.
  struct Joined {
    std::uint32_t code;  // in the pool of `cas`
    bool digits;
  };
  auto join_parts = [&](std::size_t r) -> std::optional<Joined> {
    std::string joined;
    for (const Column* p : parts) {
      std::optional<std::string_view> v = p->text_or_missing(r);
      if (!v) return std::nullopt;
      // No separator is put between the parts: "01", "02", "11", "99", "50" become "0102119950".
      // The order is that of kCostAccountingParts.
      joined += *v;
    }
    return Joined{cas.intern(joined), all_digits(joined)};
  };
  // Text parts: a combination of their codes is joined once. A few thousand
  // combinations recur over the rows.
  bool coded = true;
  // One part of another kind has no codes to combine, so then each row is joined on its own.
  for (const Column* p : parts) coded = coded && p->kind() == ColumnKind::Text;
  absl::flat_hash_map<std::array<std::uint32_t, 5>, std::optional<Joined>> joined_of_codes;
  auto joined_of_row = [&](std::size_t r) -> std::optional<Joined> {
    if (!coded) return join_parts(r);
    std::array<std::uint32_t, 5> key;
    // A missing part gets a mark of its own, so its combination is kept apart from those of real
    // texts whatever code the cell holds. The array has one slot per entry of
    // kCostAccountingParts, and both sizes must change together.
    for (std::size_t i = 0; i < 5; ++i) key[i] = parts[i]->is_missing(r) ? UINT32_MAX : parts[i]->codes()[r];
    auto [it, added] = joined_of_codes.try_emplace(key);
    // A combination with a missing part is remembered too, as nullopt, and is not joined again.
    if (added) it->second = join_parts(r);
    return it->second;
  };
  for (std::size_t r = 0; r < t.rows(); ++r) {
    const std::optional<Joined> joined = joined_of_row(r);
    std::optional<std::string_view> acct = account.text_or_missing(r);
    // A row with a missing part or account gets 0 here, so IsNumeric itself holds no missing
    // value.
    numeric[r] = joined && joined->digits && valid_account(acct);
    if (!joined) cas.push_missing();
    else cas.push_code(joined->code);
  }
  // Added after the loop because adding can move the columns that `parts` and `account` point to.
  t.add(std::move(cas));
  t.add(Column::of_flags(std::string(names::kIsNumeric), std::move(numeric)));
}

// Works by elimination: each return rules out one cause, so the checks must stay in step with
// those that set IsNumeric in validate_rows.
std::optional<std::string> validation_failure(const Table& t, std::size_t row) {
  if (t.at(names::kIsNumeric).flags()[row]) return std::nullopt;
  const std::optional<std::string_view> cas = t.at(names::kCostAccountingString).text_or_missing(row);
  const std::string cas_name(names::kCostAccountingString), account_name(names::kExportAccount);
  if (!cas) {
    for (std::string_view part : kCostAccountingParts)
      if (t.at(part).is_missing(row)) return cas_name + " is missing: its part " + std::string(part) + " is missing";
    // Reached when the string is missing though no part is, a state validate_rows does not itself
    // produce.
    return cas_name + " is missing";
  }
  if (!all_digits(*cas)) return cas_name + " '" + std::string(*cas) + "' is not all digits";
  const std::optional<std::string_view> account = t.at(names::kExportAccount).text_or_missing(row);
  if (!account) return account_name + " is missing";
  if (!all_digits(*account)) return account_name + " '" + std::string(*account) + "' is not all digits";
  // What is left is a wrong length: "70100" is reported as having 5 characters, not 4.
  return account_name + " '" + std::string(*account) + "' has " + std::to_string(account->size()) +
         " characters, not " + std::to_string(kAccountDigits);
}

Table invalid_rows(const Table& t) {
  const Column& numeric = t.at(names::kIsNumeric);
  std::vector<std::uint8_t> keep(t.rows());
  const std::vector<std::uint8_t>& valid = numeric.flags();
  for (std::size_t r = 0; r < t.rows(); ++r) keep[r] = !valid[r];
  Table out = t.filter(keep);
  out.label.reset();
  return out;
}

Table records_table(const Table& t, std::vector<std::size_t>* record_of_row) {
  std::vector<const Column*> keys;
  for (std::string_view k : ACCOUNT_INFO) keys.push_back(&t.at(k));
  const std::vector<const Column*> amounts = amount_columns(t);
  // Flags that hold no missing value are counted per record.
  std::vector<const Column*> flags;
  for (std::string_view f : rule_flags_without_missing()) flags.push_back(&t.at(f));
  // Invalid rows are not grouped, so the count of this flag is the number of working rows in the
  // record.
  flags.push_back(&t.at(names::kIsNumeric));
  const Column& numeric = t.at(names::kIsNumeric);

  // Sums in working-table row order within each group, groups in text order
  // of the seven keys.
  const TextGroups groups = group_by_texts(keys, t.rows(), numeric.flags());
  // Group g takes the entries of `rows` from starts[g] up to but not including starts[g + 1]. With
  // starts 0, 3, 5 the second group is rows[3] and rows[4].
  const std::size_t ng = groups.size();
  if (record_of_row != nullptr) {
    // Invalid rows are in no group, so they keep this mark when the loop fills in the others.
    record_of_row->assign(t.rows(), kNoRecord);
    for (std::size_t g = 0; g < ng; ++g)
      for (std::size_t i = groups.starts[g]; i < groups.starts[g + 1]; ++i) (*record_of_row)[groups.rows[i]] = g;
  }
  Table out;
  // A group's keys are those of its first row, copied as codes.
  std::vector<std::uint32_t> first_rows(ng);
  // The rows of a group have equal key texts, so its first row can stand for them.
  for (std::size_t g = 0; g < ng; ++g) first_rows[g] = groups.rows[groups.starts[g]];
  for (std::size_t k = 0; k < keys.size(); ++k) {
    Column col = keys[k]->take(first_rows);
    col.name = std::string(ACCOUNT_INFO[k]);
    out.columns.push_back(std::move(col));
  }
  for (const Column* amount : amounts) {
    std::vector<double> sums(ng);
    const std::vector<double>& values = amount->doubles();
    for (std::size_t g = 0; g < ng; ++g) {
      CompensatedSum sum;
      for (std::size_t i = groups.starts[g]; i < groups.starts[g + 1]; ++i)
        if (!amount->is_missing(groups.rows[i])) sum.add(values[groups.rows[i]]);
      // Missing amounts add nothing, and a record without an amount in a period gets the value of
      // an empty sum, not a missing cell.
      sums[g] = sum.value();
    }
    out.columns.push_back(Column::of_doubles(amount->name, std::move(sums)));
  }
  for (const Column* flag : flags) {
    std::vector<std::int64_t> counts(ng);
    const std::vector<std::uint8_t>& values = flag->flags();
    for (std::size_t g = 0; g < ng; ++g)
      for (std::size_t i = groups.starts[g]; i < groups.starts[g + 1]; ++i) counts[g] += values[groups.rows[i]] ? 1 : 0;
    out.columns.push_back(Column::of_ints(flag->name, std::move(counts)));
  }
  out.columns.push_back(Column::of_ints(std::string(names::kDecimals), std::vector<std::int64_t>(ng, 2)));
  return out;
}

std::optional<Table> unmapped_bookings(const Table& bookings, const JoinOrder& order) {
  // The absence is reported as nullopt because an empty table would make pivot_periods throw in
  // unmapped_report.
  if (order.unjoined_rows().empty()) return std::nullopt;
  return bookings.take(order.unjoined_rows());
}

// pivot_periods leaves out rows with a missing key, so bookings without a dealer account are among
// `unmapped_bookings` but have no row in this report.
Table unmapped_report(const Table& unmapped_bookings) {
  return pivot_periods(unmapped_bookings, names::kDealerAccount);
}

}  // namespace tarvek
