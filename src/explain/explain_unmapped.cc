/*
 * Lists the dealer accounts whose bookings found no translation row, over several months.
 * unmapped_accounts works out one month at a time and has gather add its unjoined bookings to a
 * map that all months share; then it turns the map into a list, largest amount first.
 * unmapped_text and unmapped_json write that same list, with euros and statistics units kept
 * apart.
 */
#include "explain/explain_unmapped.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include <nlohmann/json.hpp>

#include "explain/explain_month.h"
#include "explain/explain_text_forms.h"
#include "output/euro_amounts.h"
#include "table/compensated_sum.h"
#include "table/names.h"

namespace tarvek {

namespace {

// One account while its months are gathered.
struct Gathered {
  std::vector<UnmappedMonth> months;
  // A set, so that a row met again, through a second booking or in a later month, counts once.
  std::set<std::uint32_t> balance_rows;  // of the carry-forward booking: none
};

// Adds the month's bookings without translation to `accounts`.
void gather(const ExplainedMonth& month, std::map<std::string, Gathered>& accounts) {
  const BookingSet& set = month.trace.bookings;
  const Column& dealer = set.bookings.at(names::kDealerAccount);
  const Column& amount = set.bookings.at(names::kAmount);
  // Sums are kept per month and handed over after the loop, so an account gets one entry for each
  // month in which it has such bookings.
  std::map<std::string, std::pair<CompensatedSum, CompensatedSum>> sums;  // euros, units
  // Whether a kind occurred cannot be read from its sum: bookings of 50 and -50 add up to 0,00,
  // which is an amount, while no booking at all must stay missing.
  std::map<std::string, std::pair<bool, bool>> kinds;
  for (std::uint32_t b : month.trace.join->unjoined_rows()) {
    const std::optional<std::string_view> account = dealer.text_or_missing(b);
    if (!account) continue;  // the report leaves a booking without dealer account out
    const std::string key(*account);
    const bool units = b >= set.statistics_begin;
    auto& [euros_sum, units_sum] = sums[key];
    auto& [has_euros, has_units] = kinds[key];
    (units ? has_units : has_euros) = true;
    // A booking with a missing amount adds nothing, but its kind has been marked above, so the
    // month shows 0,00 and not a gap.
    if (!amount.is_missing(b)) (units ? units_sum : euros_sum).add(amount.doubles()[b]);
    // UINT32_MAX marks a booking made from no balance row. An account that has only such bookings
    // first enters `accounts` in the loop below, with 0 balance rows.
    if (set.source_rows[b] != UINT32_MAX) accounts[key].balance_rows.insert(set.source_rows[b]);
  }
  for (const auto& [key, sum] : sums) {
    const auto& [has_euros, has_units] = kinds[key];
    accounts[key].months.push_back(UnmappedMonth{month.period, has_euros ? Amount(sum.first.value()) : Amount(),
                                                 has_units ? Amount(sum.second.value()) : Amount()});
  }
}

// Compares euros and units as bare numbers, without their sign. Values that are not finite are
// passed over, so the sort never meets a NaN; with nothing left the result is 0.
double largest_of(const std::vector<UnmappedMonth>& months) {
  double out = 0.0;
  for (const UnmappedMonth& m : months)
    for (const Amount& a : {m.euros, m.units})
      if (a && std::isfinite(*a)) out = std::max(out, std::fabs(*a));
  return out;
}

// Takes the first and last as they stand, so the months must come in order. A gap does not show:
// 2024-01 and 2024-03 read "2024-01 to 2024-03".
std::string period_range(const std::vector<Period>& months) {
  if (months.empty()) return "no month with data";
  return months.size() == 1 ? months.front().text() : months.front().text() + " to " + months.back().text();
}

}  // namespace

UnmappedList unmapped_accounts(TARVEK& run, const std::vector<Period>& months) {
  UnmappedList out;
  std::map<std::string, Gathered> accounts;
  for (const Period& period : months) {
    const std::optional<ExplainedMonth> month = explain_month_if_data(run, period);
    // A month without data is not listed in `out.months` either, so the range in the heading
    // covers only months that were looked at.
    if (!month) continue;
    out.months.push_back(period);
    gather(*month, accounts);
  }
  for (auto& [key, gathered] : accounts) {
    UnmappedAccount a{key, std::move(gathered.months), gathered.balance_rows.size(), 0.0};
    a.largest = largest_of(a.months);
    out.accounts.push_back(std::move(a));
  }
  // The map delivers the accounts sorted by key, and a stable sort keeps that order among equal
  // amounts, so the output is the same on each run.
  std::stable_sort(out.accounts.begin(), out.accounts.end(),
                   [](const UnmappedAccount& a, const UnmappedAccount& b) { return a.largest > b.largest; });
  return out;
}

std::string unmapped_text(const UnmappedList& list) {
  std::string out = "Dealer accounts without translation in " + period_range(list.months) + ": " +
                    std::to_string(list.accounts.size()) + (list.accounts.empty() ? "\n" : ", largest amount first\n");
  for (const UnmappedAccount& a : list.accounts) {
    out += '\n';
    out += shown_key(a.dealer_account) + "   in " + std::to_string(a.months.size()) +
           (a.months.size() == 1 ? " month, from " : " months, from ") + std::to_string(a.balance_rows) +
           (a.balance_rows == 1 ? " balance row\n" : " balance rows\n");
    // A month appears only under the kinds it has bookings of, and a kind without any gets no
    // line. The indent of 10 is the width of both labels.
    std::vector<std::string> euros_items, units_items;
    for (const UnmappedMonth& m : a.months) {
      if (m.euros) euros_items.push_back(m.period.text() + " " + euros(m.euros));
      if (m.units) units_items.push_back(m.period.text() + " " + euros(m.units));
    }
    if (!euros_items.empty()) out += wrapped("   euros  ", euros_items, 10);
    if (!units_items.empty()) out += wrapped("   units  ", units_items, 10);
  }
  return out;
}

std::string unmapped_json(const UnmappedList& list) {
  using Json = nlohmann::ordered_json;
  // The ordered form of the JSON type keeps members in the order written here.
  Json months = Json::array(), accounts = Json::array();
  for (const Period& p : list.months) months.push_back(p.text());
  for (const UnmappedAccount& a : list.accounts) {
    Json per_month = Json::array();
    // Unlike the text, each month has both kinds here, with null for one that has no bookings.
    for (const UnmappedMonth& m : a.months)
      per_month.push_back(Json{{"month", m.period.text()},
                               {"euros", m.euros ? euro_json(*m.euros) : Json(nullptr)},
                               {"units", m.units ? euro_json(*m.units) : Json(nullptr)}});
    // The key is converted because dump throws on text that is not valid UTF-8. It gets no quotes
    // or escapes from shown_key, so a program reads the plain key.
    accounts.push_back(
        Json{{"dealer_account", u(a.dealer_account)}, {"months", std::move(per_month)}, {"balance_rows", a.balance_rows}});
  }
  const Json doc{{"months", std::move(months)}, {"accounts", std::move(accounts)}};
  return doc.dump(2) + "\n";
}

}  // namespace tarvek
