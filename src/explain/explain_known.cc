/*
 * Builds the hint that explain_key adds to its error when a key names nothing in the month.
 * where_known looks the key up in the translation's dealer account and SKR51 account columns and
 * then in the balance rows, and joins what it finds. It works on the tables the month's trace
 * already holds; only the line numbers need the translation file to be read again.
 */
#include "explain/explain_known.h"

#include <algorithm>
#include <vector>

#include "explain/explain_cells.h"
#include "explain/explain_lines.h"
#include "table/error.h"
#include "table/error_text.h"
#include "table/latin1.h"
#include "table/names.h"

namespace tarvek {

namespace {

// Periods beyond this many are named by the first and the last.
constexpr std::size_t kPeriodsNamed = 8;

// The first text gets no separator, even when it is also the last: one text stays "a", two give "a
// and b", three "a, b and c" when the last separator is " and ".
std::string joined(const std::vector<std::string>& texts, std::string_view last_separator) {
  std::string out;
  for (std::size_t i = 0; i < texts.size(); ++i)
    out += (i == 0 ? "" : i + 1 == texts.size() ? std::string(last_separator) : ", ") + texts[i];
  return out;
}

// "dealer account on line 17 of FILE" for the rows of `column` that hold the key.
std::string translation_lines(const ExplainedMonth& month, std::string_view column, std::string_view key,
                              std::string_view what) {
  const TranslationInputs& inputs = *month.trace.translation;
  const Column& texts = inputs.translation.at(column);
  std::vector<std::size_t> data_rows;
  // SIZE_MAX marks a table row without a data row in the file; asking read_file_rows for it would
  // run past the end and throw.
  for (std::size_t t = 0; t < texts.size(); ++t)
    if (texts.text_or_missing(t) == key && inputs.file_rows[t] != SIZE_MAX) data_rows.push_back(inputs.file_rows[t]);
  if (data_rows.empty()) return {};
  // read_file_rows needs ascending rows without repeats, and several table rows may name the same
  // data row.
  std::sort(data_rows.begin(), data_rows.end());
  data_rows.erase(std::unique(data_rows.begin(), data_rows.end()), data_rows.end());
  std::vector<std::string> lines;
  for (const FileRow& r : read_file_rows(month.trace.translation_file, data_rows, {}))
    lines.push_back(std::to_string(r.line));
  return std::string(what) + (lines.size() == 1 ? " on line " : " on lines ") + joined(lines, " and ") + " of " +
         utf8_text(month.below_base(month.trace.translation_file));
}

// A period key as a month, "2023-06", when it is one; else "period 202313".
std::string month_of_period(const std::string& key) {
  // The length is tested first, as substr(4) throws on a key shorter than four characters.
  // Comparing the month as text works because both sides have two digits.
  const bool month = key.size() == 6 && std::all_of(key.begin(), key.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
                     key.substr(4) >= "01" && key.substr(4) <= "12";
  return month ? key.substr(0, 4) + "-" + key.substr(4) : "period " + latin1_to_utf8(key);
}

// "2 balance rows, of periods 202305 and 202306; its last booking is in 2023-06".
std::string balance_rows_of(const BalanceInputs& balances, std::string_view key) {
  const Column& dealer = balances.rows.at(names::kDealerAccount);
  const Column& period = balances.rows.at(names::kBookkeepPeriod);
  std::vector<std::string> periods;
  std::optional<std::string> last_booked;
  std::size_t rows = 0;
  for (std::size_t r = 0; r < dealer.size(); ++r) {
    if (dealer.text_or_missing(r) != key) continue;
    ++rows;
    const std::string p = text_of(period, r);
    periods.push_back(p);
    Amount money, quantity;
    // An amount that cannot be read must not replace the hint with another error: the row still
    // counts, and whatever was read before the throw is still used.
    try {
      money = balances.amounts.money(r);
      quantity = balances.amounts.quantity(r);
    } catch (const Error&) {
    }
    // A zero is no booking, but a quantity alone is enough.
    const bool booked = (money && *money != 0.0) || (quantity && *quantity != 0.0);
    // Periods are compared as texts, which is their order in time for keys like 202305 and 202306.
    if (booked && (!last_booked || p > *last_booked)) last_booked = p;
  }
  if (rows == 0) return {};
  std::sort(periods.begin(), periods.end());
  periods.erase(std::unique(periods.begin(), periods.end()), periods.end());
  for (std::string& p : periods) p = latin1_to_utf8(p);
  std::string out = std::to_string(rows) + (rows == 1 ? " balance row, of period " : " balance rows, of periods ");
  // Eight periods are still listed one by one; nine, say 202301 to 202309, are named by their ends
  // only, so gaps between them do not show.
  out += periods.size() > kPeriodsNamed ? periods.front() + " to " + periods.back() : joined(periods, " and ");
  return out + (last_booked ? "; its last booking is in " + month_of_period(*last_booked) : "; none has an amount");
}

}  // namespace

// Returns "" when no lookup finds the key, and explain_key then leaves the hint out of its
// message.
std::string where_known(const ExplainedMonth& month, std::string_view key) {
  std::vector<std::string> parts;
  for (std::string part : {translation_lines(month, names::kDealerAccount, key, "dealer account"),
                           translation_lines(month, names::kSkrAccount, key, "SKR51 account"),
                           balance_rows_of(*month.trace.balances, key)})
    if (!part.empty()) parts.push_back(std::move(part));
  std::string out;
  for (const std::string& p : parts) out += (out.empty() ? "" : "; ") + p;
  return out;
}

}  // namespace tarvek
