#include "explain/explain_select.h"

#include <algorithm>
#include <array>
#include <unordered_set>

#include "table/names.h"

namespace tarvek {

namespace {

// Whether a cell of a column holds one text: by its code in a Text column,
// which is found once, else by the cell's text.
class TextMatch {
 public:
  TextMatch(const Column& column, std::string_view text) : column_(column), text_(text) {
    if (column.kind() != ColumnKind::Text) return;
    for (std::uint32_t code = 0; code < column.pool_size(); ++code)
      if (column.text_of_code(code) == text) code_ = code;
  }
  bool operator()(std::size_t row) const {
    if (column_.is_missing(row)) return false;
    if (column_.kind() == ColumnKind::Text) return column_.codes()[row] == code_;
    const std::optional<std::string_view> t = column_.text_or_missing(row);
    return t && *t == text_;
  }

 private:
  const Column& column_;
  std::string_view text_;
  std::uint32_t code_ = UINT32_MAX;
};

std::vector<std::string> sorted_distinct(std::vector<std::string> texts) {
  std::sort(texts.begin(), texts.end());
  texts.erase(std::unique(texts.begin(), texts.end()), texts.end());
  return texts;
}

}  // namespace

std::string_view key_kind_name(KeyKind kind) {
  constexpr std::array<std::string_view, 3> kNames = {"dealer_account", "skr51_account", "record"};
  return kNames[static_cast<std::size_t>(kind)];
}

std::optional<Selection> select_dealer_account(const MonthTrace& trace, std::string_view key) {
  const Table& bookings = trace.bookings.bookings;
  const Column& balance_dealer = trace.balances->rows.at(names::kDealerAccount);
  const TextMatch in_balance_rows(balance_dealer, key);
  Selection out;
  out.kind = KeyKind::kDealerAccount;
  for (const std::vector<std::uint32_t>* rows : {&trace.bookings.opening_sources, &trace.bookings.window_sources})
    for (std::uint32_t r : *rows)
      if (in_balance_rows(r)) out.balance_rows.push_back(r);
  std::sort(out.balance_rows.begin(), out.balance_rows.end());

  out.dealer_accounts.emplace_back(key);
  const Column& dealer = bookings.at(names::kDealerAccount);
  const TextMatch in_bookings(dealer, key);
  const std::vector<std::uint32_t>& source = trace.bookings.source_rows;
  out.bookings.assign(bookings.rows(), 0);
  bool any = false;
  for (std::size_t b = 0; b < bookings.rows(); ++b) {
    if (!in_bookings(b) && (source[b] == UINT32_MAX || !in_balance_rows(source[b]))) continue;
    out.bookings[b] = 1;
    any = true;
    const std::optional<std::string_view> account = dealer.text_or_missing(b);
    if (account && std::find(out.dealer_accounts.begin(), out.dealer_accounts.end(), *account) ==
                       out.dealer_accounts.end())
      out.dealer_accounts.emplace_back(*account);
  }
  if (!any && out.balance_rows.empty()) return std::nullopt;

  const Column& skr = trace.translation->translation.at(names::kSkrAccount);
  out.translations.assign(skr.size(), 0);
  std::vector<std::string> accounts;
  trace.join->for_each([&](std::uint32_t b, std::uint32_t t) {
    if (!out.bookings[b] || out.translations[t]) return;
    out.translations[t] = 1;
    accounts.emplace_back(skr.text(t));
  });
  out.accounts = sorted_distinct(std::move(accounts));
  return out;
}

Selection select_accounts(const MonthTrace& trace, std::vector<std::string> accounts, KeyKind kind) {
  Selection out;
  out.kind = kind;
  out.accounts = sorted_distinct(std::move(accounts));
  const std::unordered_set<std::string_view> wanted(out.accounts.begin(), out.accounts.end());
  const Column& skr = trace.translation->translation.at(names::kSkrAccount);
  std::vector<std::uint8_t> maps(skr.size(), 0);
  for (std::size_t t = 0; t < skr.size(); ++t) maps[t] = wanted.count(skr.text(t)) > 0;
  out.bookings.assign(trace.bookings.bookings.rows(), 0);
  out.translations.assign(skr.size(), 0);
  trace.join->for_each([&](std::uint32_t b, std::uint32_t t) {
    if (!maps[t]) return;
    out.bookings[b] = 1;
    out.translations[t] = 1;
  });
  return out;
}

std::optional<Selection> select_key(const MonthTrace& trace, std::string_view key) {
  if (std::optional<Selection> dealer = select_dealer_account(trace, key)) return dealer;
  const Column& keys = trace.pivot_keys;
  // The last key is the total row's.
  const TextMatch is_key(keys, key);
  for (std::size_t r = 0; r + 1 < keys.size(); ++r)
    if (is_key(r)) return select_accounts(trace, {std::string(key)}, KeyKind::kSkrAccount);
  return std::nullopt;
}

std::vector<std::uint8_t> rows_of_accounts(const Table& working, const std::vector<std::string>& accounts) {
  const std::unordered_set<std::string_view> wanted(accounts.begin(), accounts.end());
  const Column& account = working.at(names::kSkrAccount);
  std::vector<std::uint8_t> out(working.rows(), 0);
  for (std::size_t r = 0; r < out.size(); ++r) {
    const std::optional<std::string_view> text = account.text_or_missing(r);
    out[r] = text && wanted.count(*text) > 0;
  }
  return out;
}

}  // namespace tarvek
