#include "mapping/account_translation.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "platform/tuning.h"
#include "table/digits.h"
#include "table/error.h"
#include "table/names.h"
#include "table/reserve_large.h"

namespace tarvek {

namespace {

bool starts_with_two_digits_underscore(std::string_view s) {
  return s.size() >= 3 && is_digit(s[0]) && is_digit(s[1]) && s[2] == '_';
}

}  // namespace

TranslationIndex::TranslationIndex(const Table& translation) {
  const Column& dealer = translation.at(names::kDealerAccount, "translation table");
  if (translation.rows() >= UINT32_MAX) throw Error("more than 4294967294 translation rows");
  const std::vector<std::uint32_t>& codes = dealer.codes();
  pool_ = dealer.pool();
  // Accounts by first appearance; each account's rows in table order.
  constexpr std::uint32_t kNew = UINT32_MAX;
  std::vector<std::uint32_t> account_of_code(dealer.pool_size(), kNew);
  std::vector<std::uint32_t> counts;
  for (std::uint32_t code : codes) {
    std::uint32_t& a = account_of_code[code];
    if (a == kNew) {
      a = static_cast<std::uint32_t>(counts.size());
      counts.push_back(0);
      account_.emplace(dealer.text_of_code(code), a);
    }
    ++counts[a];
  }
  starts_.assign(counts.size() + 1, 0);
  for (std::size_t a = 0; a < counts.size(); ++a) starts_[a + 1] = starts_[a] + counts[a];
  rows_.resize(codes.size());
  std::vector<std::uint32_t> next(starts_.begin(), starts_.end() - 1);
  for (std::size_t r = 0; r < codes.size(); ++r) rows_[next[account_of_code[codes[r]]]++] = static_cast<std::uint32_t>(r);
}

std::span<const std::uint32_t> TranslationIndex::rows_of(std::string_view dealer_account) const {
  auto it = account_.find(dealer_account);
  if (it == account_.end()) return {};
  return std::span<const std::uint32_t>(rows_.data() + starts_[it->second], starts_[it->second + 1] - starts_[it->second]);
}

std::span<const std::uint32_t> DealerTranslations::rows_of(const Column& dealer, std::size_t row) {
  if (dealer.kind() != ColumnKind::Text || dealer.is_missing(row)) return index_.rows_of(dealer.text_at(row));
  if (dealer.pool() != pool_) {
    pool_ = dealer.pool();
    by_code_.clear();
    known_.clear();
  }
  const std::uint32_t code = dealer.codes()[row];
  if (code >= known_.size()) {
    by_code_.resize(dealer.pool_size());
    known_.resize(dealer.pool_size(), 0);
  }
  if (!known_[code]) {
    by_code_[code] = index_.rows_of(dealer.text_of_code(code));
    known_[code] = 1;
  }
  return by_code_[code];
}

JoinOrder::JoinOrder(const Column& dealer, DealerTranslations& dealers) {
  if (dealer.size() >= UINT32_MAX) throw Error("more than 4294967294 bookings in one month");

  // Booking rows grouped by dealer account, in order of first appearance:
  // by text code in a Text column, by text in a mixed one. An account is
  // looked up at its first row.
  constexpr std::uint32_t kNoGroup = UINT32_MAX, kUntranslated = UINT32_MAX - 1;
  const bool coded = dealer.kind() == ColumnKind::Text;
  std::vector<std::uint32_t> group_of_code(coded ? dealer.pool_size() : 0, kNoGroup);
  std::unordered_map<std::string_view, std::uint32_t> group_of_text;
  std::vector<std::uint32_t> row_group;
  reserve_large(row_group, dealer.size());
  row_group.resize(dealer.size(), kNoGroup);
  std::vector<std::uint32_t> group_bookings;  // by group: its number of booking rows
  for (std::size_t r = 0, n = dealer.size(); r < n; ++r) {
    if (dealer.is_missing(r)) {
      unjoined_.push_back(static_cast<std::uint32_t>(r));
      continue;
    }
    std::uint32_t& g = coded ? group_of_code[dealer.codes()[r]]
                             : group_of_text.try_emplace(dealer.text_at(r), kNoGroup).first->second;
    if (g == kNoGroup) {
      const std::span<const std::uint32_t> rows = dealers.rows_of(dealer, r);
      g = rows.empty() ? kUntranslated : static_cast<std::uint32_t>(translations_.size());
      if (!rows.empty()) {
        translations_.push_back(rows);
        group_bookings.push_back(0);
      }
    }
    if (g == kUntranslated) {
      unjoined_.push_back(static_cast<std::uint32_t>(r));
      continue;
    }
    row_group[r] = g;
    ++group_bookings[g];
  }
  // Each group's bookings start where the groups before it end.
  starts_.resize(translations_.size() + 1);
  std::vector<std::uint32_t> next(translations_.size());
  for (std::size_t g = 0; g < translations_.size(); ++g) {
    next[g] = starts_[g];
    starts_[g + 1] = starts_[g] + group_bookings[g];
    rows_ += std::size_t{group_bookings[g]} * translations_[g].size();
  }
  reserve_large(bookings_, starts_.back());
  bookings_.resize(starts_.back());
  for (std::size_t r = 0; r < row_group.size(); ++r)
    if (row_group[r] != kNoGroup) bookings_[next[row_group[r]]++] = static_cast<std::uint32_t>(r);
}

std::vector<std::uint32_t> JoinOrder::translation_rows() const {
  // An account's translation rows are its own: no row stands in two groups.
  std::vector<std::uint32_t> out;
  for (std::span<const std::uint32_t> rows : translations_) out.insert(out.end(), rows.begin(), rows.end());
  return out;
}

void fail_on_hidden_translated_column(const std::vector<std::string_view>& clashing) {
  // The normalisation, the make and site lists and the pivot, in turn.
  const std::pair<std::string_view, std::string_view> first_uses[] = {
      {names::kMake, "translated bookings"}, {names::kMakeCode, "translated bookings"},
      {names::kSiteCode, "translated bookings"}, {names::kSite, ""}, {names::kSkrAccount, "pivot"}};
  for (const auto& [name, what] : first_uses)
    if (std::find(clashing.begin(), clashing.end(), name) != clashing.end())
      Table().at(name, what);  // throws the error of the missing column
}

namespace {

// The flag of every row from a test of its text, made once per distinct text.
std::vector<std::uint8_t> flags_by_text(const Column& column, bool (*test)(std::string_view)) {
  std::vector<std::uint8_t> by_code(column.pool_size(), 2);  // 2: not tested yet
  const std::vector<std::uint32_t>& codes = column.codes();
  std::vector<std::uint8_t> out(codes.size());
  for (std::size_t r = 0; r < codes.size(); ++r) {
    std::uint8_t& known = by_code[codes[r]];
    if (known == 2) known = test(column.text_of_code(codes[r])) ? 1 : 0;
    out[r] = known;
  }
  return out;
}

// Overwrites the cells of the rows where `where` is set with `text`.
void set_text_where(Column& column, const std::vector<std::uint8_t>& where, std::string_view text) {
  std::uint32_t code = UINT32_MAX;  // looked up at the first row written
  for (std::size_t r = 0; r < where.size(); ++r) {
    if (!where[r]) continue;
    if (code == UINT32_MAX) code = column.intern(text);
    column.mutable_codes()[r] = code;
    if (!column.missing_marks().empty()) column.mutable_missing()[r] = 0;
  }
}

}  // namespace

void normalise_codes(Table& t) {
  Column& make = t.at(names::kMake, "translated bookings");
  const Column& make_code = t.at(names::kMakeCode, "translated bookings");
  Column& site_code = t.at(names::kSiteCode, "translated bookings");
  std::vector<std::uint8_t> foreign =
      flags_by_text(make_code, [](std::string_view code) { return code.substr(0, 4) == "0000"; });
  std::vector<std::uint8_t> no_interest = flags_by_text(site_code, starts_with_two_digits_underscore);
  std::vector<std::uint8_t> other_site(t.rows());
  for (std::size_t r = 0; r < t.rows(); ++r) other_site[r] = foreign[r] || no_interest[r];
  set_text_where(make, foreign, names::kOtherMake);
  set_text_where(site_code, other_site, "0000");
  t.add(Column::of_flags(std::string(names::kForeignMake), std::move(foreign)));
  t.add(Column::of_flags(std::string(names::kSiteOfNoInterest), std::move(no_interest)));
}

namespace {

// First occurrences of the distinct combinations of some Text columns, in row order.
// A text is known by its code within its column, so a combination is a
// number: the codes in mixed radix of the pools' sizes (or, where that
// number would not fit in 64 bits, the codes' bytes).
std::vector<std::size_t> first_distinct(const std::vector<const Column*>& columns, std::size_t rows) {
  std::vector<std::size_t> firsts;
  std::vector<const std::vector<std::uint32_t>*> codes;
  std::vector<std::uint64_t> radix;  // a column without texts has no rows; 1 keeps the product
  std::uint64_t radix_product = 1;
  bool fits = true;
  for (const Column* c : columns) {
    codes.push_back(&c->codes());
    radix.push_back(c->pool_size() == 0 ? 1 : c->pool_size());
    if (radix_product > UINT64_MAX / radix.back()) fits = false;
    else radix_product *= radix.back();
  }
  auto number_key = [&](std::size_t r) {
    std::uint64_t key = 0;
    for (std::size_t i = 0; i < codes.size(); ++i) key = key * radix[i] + (*codes[i])[r];
    return key;
  };
  if (fits && radix_product <= kFlagTableLimit) {  // few makes and sites: a table of flags
    std::vector<std::uint8_t> seen(radix_product, 0);
    for (std::size_t r = 0; r < rows; ++r) {
      std::uint64_t key = number_key(r);
      if (!seen[key]) {
        seen[key] = 1;
        firsts.push_back(r);
      }
    }
    return firsts;
  }
  if (fits) {
    std::unordered_set<std::uint64_t> seen;
    for (std::size_t r = 0; r < rows; ++r)
      if (seen.insert(number_key(r)).second) firsts.push_back(r);
    return firsts;
  }
  std::unordered_set<std::string> seen;
  std::string key;
  for (std::size_t r = 0; r < rows; ++r) {
    key.clear();
    for (const auto* c : codes) key.append(reinterpret_cast<const char*>(&(*c)[r]), sizeof(std::uint32_t));
    if (seen.insert(key).second) firsts.push_back(r);
  }
  return firsts;
}

}  // namespace

std::vector<MakeEntry> make_list(const Table& t) {
  const Column& make = t.at(names::kMake);
  const Column& code = t.at(names::kMakeCode);
  std::vector<MakeEntry> out;
  for (std::size_t r : first_distinct({&make, &code}, t.rows()))
    out.push_back({std::string(make.text(r)), std::string(code.text(r))});
  std::stable_sort(out.begin(), out.end(), [](const MakeEntry& a, const MakeEntry& b) { return a.make < b.make; });
  return out;
}

std::vector<SiteEntry> site_list(const Table& t) {
  const Column& make = t.at(names::kMake);
  const Column& site = t.at(names::kSite);
  const Column& code = t.at(names::kSiteCode);
  std::vector<SiteEntry> out;
  for (std::size_t r : first_distinct({&make, &site, &code}, t.rows()))
    out.push_back({std::string(make.text(r)), std::string(site.text(r)), std::string(code.text(r))});
  std::stable_sort(out.begin(), out.end(), [](const SiteEntry& a, const SiteEntry& b) {
    if (a.make != b.make) return a.make < b.make;
    return a.site < b.site;
  });
  return out;
}

}  // namespace tarvek
