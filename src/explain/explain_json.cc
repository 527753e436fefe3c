/*
 * Turns the roads of a key, or the reconciliation of a month, into indented JSON text that ends
 * with a line end. Small converters make one object from one struct each, and road_document puts
 * them together for a whole road. views_json then adds the kinds to a single document or wraps
 * several under a common head; road_json is its case of one view. Amounts are not worked out again
 * here: only flags and nulls are derived, from marker values in the structs.
 */
#include "explain/explain_json.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "output/euro_amounts.h"
#include "table/error_text.h"
#include "table/latin1.h"
#include "table/names.h"

namespace tarvek {

namespace {

// Keys stay in the documented order.
using Json = nlohmann::ordered_json;

// Latin-1 texts must pass through here before they enter a document: a lone umlaut byte such as
// 0xFC is not valid UTF-8 and would make dump throw. File paths go through utf8_text instead.
std::string u(std::string_view latin1) { return latin1_to_utf8(latin1); }

// JSON has no infinity and no NaN: such an amount is null like a missing one.
Json number(const Amount& a) { return a ? euro_json(*a) : Json(nullptr); }

// A missing text becomes null while an empty one stays "", so that a reader can tell the two
// apart.
Json text(const std::optional<std::string>& t) { return t ? Json(u(*t)) : Json(nullptr); }

Json values(const Values& values) {
  // Started as an object because a default Json is null: without values the result is {} and not
  // null.
  Json out = Json::object();
  for (const auto& [name, amount] : values) out[u(name)] = number(amount);
  return out;
}

Json texts(const Texts& texts) {
  Json out = Json::object();
  for (const auto& [name, t] : texts) out[u(name)] = text(t);
  return out;
}

Json texts_of(const std::vector<std::string>& latin1) {
  Json out = Json::array();
  for (const std::string& t : latin1) out.push_back(u(t));
  return out;
}

Json line(std::size_t line) { return line == 0 ? Json(nullptr) : Json(line); }

Json balance_row(const RoadBalanceRow& b) {
  // A row without a balance row number was not read from a file, so this one flag sets both the
  // null file and made_by_run.
  const bool made = b.balance_row == kNoBalanceRow;
  // The entries of fields are read by position: debit, credit, debit quantity, credit quantity.
  // Whoever fills them must supply all four in that order.
  return Json{{"file", made ? Json(nullptr) : Json(utf8_text(b.file))},
              {"line", line(b.line)},
              {"period", u(b.period)},
              {"amount", number(b.amount)},
              {"quantity", number(b.quantity)},
              {"dealer_account", u(b.dealer_account)},
              {"debit", text(b.fields[0])},
              {"credit", text(b.fields[1])},
              {"debit_quantity", text(b.fields[2])},
              {"credit_quantity", text(b.fields[3])},
              {"made_by_run", made},
              {"left_out", text(b.left_out)}};
}

Json working_row(const RoadWorkingRow& w) {
  Json rules = Json::array();
  for (const RoadRuleChange& c : w.rules)
    rules.push_back(Json{{"flag", u(c.flag)}, {"column", u(c.column)}, {"from", text(c.from)}, {"to", u(c.to)}});
  // The segments in the order they change: as split, the make after the join, then as the rules
  // left them.
  const Json segments{{"split", texts(w.segments_before)},
                      {"make_join", Json{{"make", u(w.make_after_join)}, {"make_code", text(w.make_code)}}},
                      {"after_rules", texts(w.segments_after)}};
  // valid is derived from the absence of an invalid_reason, so the two fields cannot contradict
  // each other.
  return Json{{"skr51_account", u(w.skr51_account)},
              {"cells", values(w.cells)},
              {"share", values(w.share)},
              {"other_dealer_accounts", texts_of(w.other_dealer_accounts)},
              {"rules", std::move(rules)},
              {"segments", segments},
              {"cost_accounting_string", text(w.cost_accounting_string)},
              {"valid", !w.invalid_reason},
              {"invalid_reason", text(w.invalid_reason)}};
}

Json record(const RoadRecord& r) {
  // Assigning by name keeps the order of the leaves; a name that came twice would keep its first
  // place but take the later text.
  Json leaves = Json::object();
  for (const auto& [name, t] : r.leaves) leaves[u(name)] = u(t);
  Json contributors = Json::array();
  for (const RoadContributor& c : r.contributors)
    contributors.push_back(Json{{"skr51_account", u(c.skr51_account)}, {"values", values(c.values)}});
  return Json{{"cost_accounting_string", u(r.leaf(names::kCostAccountingString))},
              {"values", std::move(leaves)},
              {"contributors", std::move(contributors)},
              {"on_disk_only", r.on_disk_only}};
}

// Here the null file follows from an empty path, while made_by_run follows from the missing
// balance row number; balance_row uses the number for both.
Json booking(const RoadBooking& b) {
  return Json{{"kind", std::string(booking_kind_name(b.kind))},
              {"dealer_account", u(b.dealer_account)},
              {"column", u(b.column)},
              {"amount", number(b.amount)},
              {"file", b.file.empty() ? Json(nullptr) : Json(utf8_text(b.file))},
              {"line", line(b.line)},
              {"made_by_run", b.balance_row == kNoBalanceRow}};
}

// Serves euros and units alike. The difference is copied from the struct and not worked out from
// the amounts beside it, so it shows what the totals found.
Json reconciliation(const Reconciliation& r) {
  return Json{{"bookings", euro_json(r.bookings.amount)},
              {"records", euro_json(r.records.amount)},
              {"invalid", euro_json(r.invalid.amount)},
              {"unmapped", euro_json(r.unmapped.amount)},
              {"counted_twice", euro_json(r.counted_twice.amount)},
              {"difference", euro_json(r.difference)},
              {"rows", Json{{"bookings", r.bookings.rows},
                            {"records", r.records.rows},
                            {"invalid", r.invalid.rows},
                            {"unmapped", r.unmapped.rows},
                            {"counted_twice", r.counted_twice.rows}}}};
}

// The lists start as arrays so that an empty one prints as [] and not as null. The kinds are left
// out, as views_json places them differently for one view and for several.
Json road_document(const Road& road) {
  Json balance_rows = Json::array(), bookings = Json::array(), translations = Json::array(),
       unmapped_accounts = Json::array(), working_rows = Json::array(), records = Json::array();
  for (const RoadBalanceRow& b : road.balance_rows) balance_rows.push_back(balance_row(b));
  for (const RoadBooking& b : road.bookings) bookings.push_back(booking(b));
  // counted_twice is set on each shown row of an account with several translation rows: with
  // rows_of_account 2 it is true, with 1 false.
  for (const RoadTranslation& t : road.translations)
    translations.push_back(Json{{"line", line(t.line)},
                                {"dealer_account", u(t.dealer_account)},
                                {"skr51_account", u(t.skr51_account)},
                                {"counted_twice", t.rows_of_account > 1}});
  for (const RoadUnmapped& m : road.unmapped_accounts)
    unmapped_accounts.push_back(Json{{"dealer_account", u(m.dealer_account)}, {"values", values(m.values)}});
  for (const RoadWorkingRow& w : road.working_rows) working_rows.push_back(working_row(w));
  for (const RoadRecord& r : road.records) records.push_back(record(r));
  return Json{{"month", road.month},
              {"key", u(road.key)},
              {"kind", std::string(key_kind_name(road.kind))},
              {"balance_rows", std::move(balance_rows)},
              {"bookings", std::move(bookings)},
              {"translations", std::move(translations)},
              {"unmapped", road.unmapped},
              {"unmapped_accounts", std::move(unmapped_accounts)},
              {"working_rows", std::move(working_rows)},
              {"records", std::move(records)},
              {"note", road.disk_note ? Json(*road.disk_note) : Json(nullptr)},
              {"records_as_on_disk", road.disk_agrees},
              {"only_on_disk", road.disk_only}};
}

}  // namespace

std::string road_json(const Road& road) { return views_json({road}); }

std::string views_json(const std::vector<Road>& views) {
  Json kinds = Json::array();
  for (const Road& r : views) kinds.push_back(std::string(key_kind_name(r.kind)));
  // A single view is written flat, without a "views" list. A new key goes to the end of an
  // ordered_json, so the kinds come after only_on_disk.
  if (views.size() == 1) {
    Json doc = road_document(views.front());
    doc["kinds"] = std::move(kinds);
    return doc.dump(2) + "\n";
  }
  // No views at all also end up here and give empty month and key texts and empty lists, since
  // front() must not be called on an empty vector.
  Json documents = Json::array();
  for (const Road& r : views) documents.push_back(road_document(r));
  // The first view's month and key stand for all: explain_key returns only views of one period and
  // one spelling of the key.
  const Json doc{{"month", views.empty() ? std::string() : views.front().month},
                 {"key", views.empty() ? std::string() : u(views.front().key)},
                 {"kinds", std::move(kinds)},
                 {"views", std::move(documents)}};
  return doc.dump(2) + "\n";
}

std::string totals_json(const MonthTotals& t) {
  const Json doc{{"month", t.month},
                 {"euros", reconciliation(t.euros)},
                 {"units", reconciliation(t.units)},
                 {"records", t.records},
                 {"invalid_rows", t.invalid_rows},
                 {"unmapped_accounts", t.unmapped_accounts}};
  return doc.dump(2) + "\n";
}

}  // namespace tarvek
