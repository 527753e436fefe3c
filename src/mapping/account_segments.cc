/*
 * Splits accounts at their hyphens into six segment columns. AccountSegments splits each text of a
 * column's pool once and keeps the parts by code; columns_of then spreads them over the rows.
 * Passing the same object again with a column of the same pool reuses the earlier splits.
 * split_account_segments adds the account column, checks the part counts, then adds the segments.
 */
#include "mapping/account_segments.h"

#include <string>

#include "platform/folder.h"
#include "table/error.h"
#include "table/names.h"

namespace tarvek {

namespace {

constexpr std::string_view kSegments[] = {names::kMake,       names::kSite,         names::kAccount,
                                          names::kCostCentre, names::kSalesChannel, names::kCostCarrier};

// The parts of an account between its hyphens. At most six splits: a
// seventh part keeps the rest with its hyphens.
std::vector<std::string_view> account_parts(std::string_view account) {
  // "1-2-3-4-5-6-7-8" gives "1" to "6" and "7-8", seven parts, which is enough to show there are
  // too many. An empty account gives one empty part.
  std::vector<std::string_view> parts;
  std::string_view rest = account;
  while (parts.size() < 6) {
    std::size_t dash = rest.find('-');
    if (dash == std::string_view::npos) break;
    parts.push_back(rest.substr(0, dash));
    rest.remove_prefix(dash + 1);
  }
  parts.push_back(rest);
  return parts;
}

std::string prefixed(std::string_view source, const std::string& message) {
  return source.empty() ? message : platform::shown_path(std::string(source)) + ": " + message;
}

}  // namespace

void AccountSegments::cover(const Column& keys) {
  // Codes have meaning only within their pool, so another pool discards all the splits.
  if (keys.pool() != pool_ || by_code_.empty()) {
    pool_ = keys.pool();
    by_code_.clear();
    for (std::string_view name : kSegments) by_code_.emplace_back(std::string(name), ColumnKind::Text);
    parts_.clear();
  }
  // parts_ has one entry per code already split, so a pool that has grown since the last call gets
  // only its new texts split.
  for (std::size_t code = parts_.size(); code < keys.pool_size(); ++code) {
    const std::vector<std::string_view> parts = account_parts(keys.text_of_code(static_cast<std::uint32_t>(code)));
    // A seventh part is not stored; only the count in parts_ tells of it.
    for (std::size_t s = 0; s < 6; ++s) {
      if (s < parts.size()) by_code_[s].push_text(parts[s]);
      else by_code_[s].push_missing();
    }
    parts_.push_back(static_cast<std::uint8_t>(parts.size()));
  }
}

std::vector<Column> AccountSegments::columns_of(const Column& keys, std::vector<std::uint8_t>* parts) {
  cover(keys);
  const std::vector<std::uint32_t>& codes = keys.codes();
  parts->resize(codes.size());
  for (std::size_t r = 0; r < codes.size(); ++r) (*parts)[r] = parts_[codes[r]];
  std::vector<Column> out;
  // Row n of a segment column belongs to code n, so the codes serve as the row numbers to take.
  for (const Column& segment : by_code_) out.push_back(segment.take(codes));
  return out;
}

Table& split_account_segments(Table& t, const Column& keys, AccountSegments& segments, std::string_view source) {
  Column accounts = keys;
  accounts.name = std::string(names::kSkrAccount);
  t.add(std::move(accounts));

  std::vector<std::uint8_t> parts;
  std::vector<Column> columns = segments.columns_of(keys, &parts);
  std::size_t largest = 0, widest = 0;
  for (std::size_t r = 0; r < parts.size(); ++r) {
    // Strictly greater, so the errors name the first row with the most parts.
    if (parts[r] > largest) {
      largest = parts[r];
      widest = r;
    }
  }
  // Without rows the account is empty and `largest` stays 0, which ends in the second error below.
  const std::string account = parts.empty() ? std::string() : std::string(keys.text(widest));
  // Only the largest count is tested: once one account has six segments, shorter ones pass with
  // their trailing segments missing. When either error is thrown, t already holds the account
  // column.
  if (largest > 6) throw Error(prefixed(source, "SKR51 account '" + account + "' has more than six segments"));
  if (largest < 6)
    throw Error(prefixed(source, "no SKR51 account has six segments (the most is " + std::to_string(largest) +
                                     ", account '" + account + "')"));
  for (Column& c : columns) t.add(std::move(c));
  return t;
}

Table& split_account_segments(Table& t, std::string_view source) {
  // The table must have a row label, whose values are the accounts.
  const std::vector<std::string>& labels = t.label->values;
  AccountSegments fresh;
  return split_account_segments(t, Column::of_texts(std::string(names::kSkrAccount), labels), fresh, source);
}

}  // namespace tarvek
