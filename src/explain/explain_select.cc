/*
 * Turns a key into a Selection: flags over a month's bookings and translation rows, with the
 * accounts and balance rows that belong to them. A dealer account is followed forwards, from its
 * balance rows and bookings through the join to the SKR51 accounts. SKR51 accounts are followed
 * backwards, through the same join to the translation rows and bookings that reach them. The flags
 * are positions in the trace they were made from and fit no other trace. Finally, the selected
 * accounts can be turned into flags over the rows of a working table.
 */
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
  // Searches the pool once so that each row costs an integer compare. If the pool lacks the text,
  // code_ keeps UINT32_MAX and no row matches. The column and the text are not copied and must
  // outlive the matcher.
  TextMatch(const Column& column, std::string_view text) : column_(column), text_(text) {
    if (column.kind() != ColumnKind::Text) return;
    for (std::uint32_t code = 0; code < column.pool_size(); ++code)
      if (column.text_of_code(code) == text) code_ = code;
  }
  bool operator()(std::size_t row) const {
    // Tested first, so a missing cell matches nothing, not even an empty text.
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

// Indexed by the enum's value; the order must follow KeyKind, as in key_kind_title.
std::string_view key_kind_name(KeyKind kind) {
  constexpr std::array<std::string_view, 3> kNames = {"dealer_account", "skr51_account", "record"};
  return kNames[static_cast<std::size_t>(kind)];
}

namespace {

// The rows of `rows` whose dealer account matches, appended to `out`.
void add_matching(const std::vector<std::uint32_t>& rows, const TextMatch& match, std::vector<std::size_t>& out) {
  // Appends without sorting, so a caller that gathers several lists has to sort afterwards.
  for (std::uint32_t r : rows)
    if (match(r)) out.push_back(r);
}

// The bookings under the key or made from its balance rows; the statistics
// spellings they carry join the key's name in `out`. False when there is none.
bool pick_bookings(const MonthTrace& trace, const TextMatch& in_balance_rows, std::string_view key, Selection& out) {
  const Table& bookings = trace.bookings.bookings;
  const Column& dealer = bookings.at(names::kDealerAccount);
  const TextMatch in_bookings(dealer, key);
  const std::vector<std::uint32_t>& source = trace.bookings.source_rows;
  out.bookings.assign(bookings.rows(), 0);
  bool any = false;
  for (std::size_t b = 0; b < bookings.rows(); ++b) {
    // A booking counts by its own dealer account or by that of its balance row; the second catches
    // bookings that carry another spelling. The test for UINT32_MAX must come first, as that value
    // is no row to look up.
    if (!in_bookings(b) && (source[b] == UINT32_MAX || !in_balance_rows(source[b]))) continue;
    out.bookings[b] = 1;
    any = true;
    // The caller has already put the key in the list, so only spellings that differ from it are
    // added, each once.
    const std::optional<std::string_view> account = dealer.text_or_missing(b);
    if (account && std::find(out.dealer_accounts.begin(), out.dealer_accounts.end(), *account) ==
                       out.dealer_accounts.end())
      out.dealer_accounts.emplace_back(*account);
  }
  return any;
}

// The key's rows of periods beginning with `year` that the month did not
// look at, added to the rows it did, in row order.
void add_rows_of_year(const MonthTrace& trace, const TextMatch& match, std::string_view year,
                      std::vector<std::size_t>& rows) {
  const Column& period = trace.balances->rows.at(names::kBookkeepPeriod);
  std::vector<std::size_t> more;
  for (std::size_t r = 0; r < period.size(); ++r) {
    // The binary search needs `rows` sorted on entry and unchanged during the loop, which is why
    // new rows wait in `more`. Rows {4, 9} and more {2, 7} end as {2, 4, 7, 9}.
    if (!match(r) || std::binary_search(rows.begin(), rows.end(), r)) continue;
    const std::optional<std::string_view> key = period.text_or_missing(r);
    if (key && key->starts_with(year)) more.push_back(r);
  }
  rows.insert(rows.end(), more.begin(), more.end());
  std::sort(rows.begin(), rows.end());
}

}  // namespace

std::string_view key_kind_title(KeyKind kind) {
  constexpr std::array<std::string_view, 3> kTitles = {"dealer account", "SKR51 account", "CostAccountingString"};
  return kTitles[static_cast<std::size_t>(kind)];
}

std::optional<Selection> select_dealer_account(const MonthTrace& trace, std::string_view key, std::string_view year) {
  const TextMatch in_balance_rows(trace.balances->rows.at(names::kDealerAccount), key);
  Selection out;
  out.kind = KeyKind::kDealerAccount;
  const BookingSet& set = trace.bookings;
  for (const std::vector<std::uint32_t>* rows : {&set.opening_sources, &set.window_sources, &set.opening_left_out})
    add_matching(*rows, in_balance_rows, out.balance_rows);
  std::sort(out.balance_rows.begin(), out.balance_rows.end());
  out.dealer_accounts.emplace_back(key);
  // pick_bookings has to stay on the left of the &&: it fills the booking flags used below and
  // must run even when balance rows were found. Rows elsewhere in the year are added only
  // afterwards, so they alone do not make the key known to the month.
  if (!pick_bookings(trace, in_balance_rows, key, out) && out.balance_rows.empty()) return std::nullopt;
  add_rows_of_year(trace, in_balance_rows, year, out.balance_rows);

  const Column& skr = trace.translation->translation.at(names::kSkrAccount);
  out.translations.assign(skr.size(), 0);
  // Flags the key's own translation rows even when no booking reached them; the join below adds
  // those found through other spellings.
  for (std::uint32_t t : trace.translation->index.rows_of(key)) out.translations[t] = 1;
  std::vector<std::string> accounts;
  trace.join->for_each([&](std::uint32_t b, std::uint32_t t) {
    if (!out.bookings[b]) return;
    out.translations[t] = 1;
    // Accounts come from joined bookings only, so a translation row without a booking adds none.
    accounts.emplace_back(skr.text(t));
  });
  out.accounts = sorted_distinct(std::move(accounts));
  return out;
}

// Fills no dealer_accounts or balance_rows: for these kinds the road gets its balance rows from
// the picked bookings alone.
Selection select_accounts(const MonthTrace& trace, std::vector<std::string> accounts, KeyKind kind) {
  Selection out;
  out.kind = kind;
  out.accounts = sorted_distinct(std::move(accounts));
  // Holds views into out.accounts, which must not change while the set is in use.
  const std::unordered_set<std::string_view> wanted(out.accounts.begin(), out.accounts.end());
  const Column& skr = trace.translation->translation.at(names::kSkrAccount);
  // Each translation row's account is looked up once here, so the join tests a flag instead of
  // hashing a text for every pair.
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

std::optional<Selection> select_skr51_account(const MonthTrace& trace, std::string_view key) {
  const Column& keys = trace.pivot_keys;
  // The last key is the total row's.
  const TextMatch is_key(keys, key);
  // Writing r + 1 < size leaves out the last key and also copes with an empty column, where size -
  // 1 would wrap around.
  for (std::size_t r = 0; r + 1 < keys.size(); ++r)
    if (is_key(r)) return select_accounts(trace, {std::string(key)}, KeyKind::kSkrAccount);
  return std::nullopt;
}

// One flag per working row. A row without an account stays 0, and a wanted account that has no row
// is passed over silently.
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
