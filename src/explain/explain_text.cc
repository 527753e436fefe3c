#include "explain/explain_text.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <set>

#include "table/error_text.h"
#include "table/latin1.h"
#include "table/names.h"

namespace tarvek {

namespace {

// Texts of the road are Latin-1, as the inputs have them.
std::string u(std::string_view latin1) { return latin1_to_utf8(latin1); }

// Two decimals and a decimal comma; never "-0,00".
std::string euros(double x) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2f", x);
  std::string s = buf;
  if (s == "-0.00") s = "0.00";
  s[s.find('.')] = ',';
  return s;
}

std::string euros(const Amount& a) { return a ? euros(*a) : "missing"; }

// The width of a UTF-8 text in characters.
std::size_t width(std::string_view s) {
  std::size_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

std::string pad(std::string s, std::size_t to) {
  const std::size_t w = width(s);
  if (w < to) s.append(to - w, ' ');
  return s;
}

std::string left_pad(std::string s, std::size_t to) {
  const std::size_t w = width(s);
  return w < to ? std::string(to - w, ' ') + s : s;
}

// "Period01 -1000,12   CumulatedYear -1000,12": the cells that are there.
std::string values_line(const Values& values) {
  std::string out;
  for (const auto& [name, amount] : values) {
    if (!amount) continue;
    if (!out.empty()) out += "   ";
    out += u(name) + " " + euros(*amount);
  }
  return out.empty() ? "no amount" : out;
}

std::string texts_line(const Texts& texts) {
  std::string out;
  for (const auto& [name, text] : texts) {
    if (!out.empty()) out += "  ";
    out += u(name) + " " + (text ? (text->empty() ? "(empty)" : u(*text)) : "(missing)");
  }
  return out;
}

std::string field(const std::optional<std::string>& text) {
  if (!text) return "(no column)";
  return text->empty() ? "(empty)" : u(*text);
}

std::string kind_title(KeyKind kind) {
  constexpr std::array<std::string_view, 3> kTitles = {"Dealer account", "SKR51 account", "CostAccountingString"};
  return std::string(kTitles[static_cast<std::size_t>(kind)]);
}

// Where a booking's balance row stands.
std::string source_of(const RoadBooking& b) {
  if (b.balance_row == kNoBalanceRow) return "the carry-forward booking";
  return utf8_text(b.file) + " line " + std::to_string(b.line);
}

void balance_rows(std::string& out, const Road& road) {
  out += "1. Balance rows (" + std::to_string(road.balance_rows.size()) + ")\n";
  std::size_t file_w = 0, account_w = 0;
  for (const RoadBalanceRow& b : road.balance_rows) {
    file_w = std::max(file_w, width(utf8_text(b.file) + " line " + std::to_string(b.line)));
    account_w = std::max(account_w, width(u(b.dealer_account)));
  }
  for (const RoadBalanceRow& b : road.balance_rows) {
    std::string where = b.balance_row == kNoBalanceRow ? "carry-forward booking"
                                                       : utf8_text(b.file) + " line " + std::to_string(b.line);
    out += "   " + pad(where, file_w) + "  " + pad(u(b.dealer_account), account_w) + "  " + u(b.period);
    if (b.balance_row == kNoBalanceRow) {
      out += "   amount " + euros(b.amount) + " (made by the run: minus the opening rows' total)\n";
      continue;
    }
    out += "   amount " + field(b.fields[0]) + " + " + field(b.fields[1]) + " = " + euros(b.amount);
    out += "   quantity " + field(b.fields[2]) + " + " + field(b.fields[3]) + " = " + euros(b.quantity) + "\n";
  }
  if (road.kind == KeyKind::kDealerAccount)
    out += "   (a row whose amount and quantity are both 0 makes no booking)\n";
}

void bookings(std::string& out, const Road& road) {
  out += "2. Bookings (" + std::to_string(road.bookings.size()) + ")\n";
  std::size_t account_w = 0, column_w = 0, amount_w = 0;
  for (const RoadBooking& b : road.bookings) {
    account_w = std::max(account_w, width(u(b.dealer_account)));
    column_w = std::max(column_w, width(u(b.column)));
    amount_w = std::max(amount_w, width(euros(b.amount)));
  }
  for (const RoadBooking& b : road.bookings)
    out += "   " + pad(std::string(booking_kind_name(b.kind)), 10) + "  " + pad(u(b.dealer_account), account_w) +
           "  " + pad(u(b.column), column_w) + "  " + left_pad(euros(b.amount), amount_w) + "   from " +
           source_of(b) + "\n";
}

void translations(std::string& out, const Road& road) {
  out += "3. Translation\n";
  std::size_t account_w = 0, skr_w = 0;
  for (const RoadTranslation& t : road.translations) {
    account_w = std::max(account_w, width(u(t.dealer_account)));
    skr_w = std::max(skr_w, width(u(t.skr51_account)));
  }
  for (const RoadUnmapped& m : road.unmapped_accounts) account_w = std::max(account_w, width(u(m.dealer_account)));
  for (const RoadTranslation& t : road.translations) {
    out += "   " + pad(u(t.dealer_account), account_w) + "  ->  " + pad(u(t.skr51_account), skr_w) + "   " +
           (t.line == 0 ? std::string("the carry-forward row the run adds") : "line " + std::to_string(t.line));
    if (t.rows_of_account > 1)
      out += "   (one of " + std::to_string(t.rows_of_account) + " translation rows: its amounts count " +
             std::to_string(t.rows_of_account) + " times)";
    out += "\n";
  }
  for (const RoadUnmapped& m : road.unmapped_accounts) {
    out += "   " + pad(u(m.dealer_account), account_w) + "  no translation: reported in " + utf8_text(road.ignored_file);
    for (const auto& [name, amount] : m.values)
      if (name == names::kCumulatedYear) out += ", CumulatedYear " + euros(amount);
    out += "\n";
  }
  if (road.translations.empty() && road.unmapped_accounts.empty()) out += "   none\n";
}

void working_rows(std::string& out, const Road& road) {
  out += "4. Working rows\n";
  for (const RoadWorkingRow& w : road.working_rows) {
    out += "   " + u(w.skr51_account) + "\n";
    out += "     pivot cells      " + values_line(w.cells) + "\n";
    if (road.kind == KeyKind::kDealerAccount) out += "     of this account  " + values_line(w.share) + "\n";
    out += "     split            " + texts_line(w.segments_before) + "\n";
    const std::optional<std::string>& make = w.segments_before.front().second;
    out += "     make join        ";
    if (w.make_code)
      out += "make " + u(w.make_after_join) + " has make code " + (w.make_code->empty() ? "(empty)" : u(*w.make_code));
    else
      out += "make " + (make ? u(*make) : std::string("(missing)")) + " has no make-list entry: make " +
             u(w.make_after_join);
    out += "\n     rules            ";
    if (w.rules.empty()) out += "none fired\n";
    std::size_t flag_w = 0;
    for (const RoadRuleChange& c : w.rules) flag_w = std::max(flag_w, width(u(c.flag)));
    for (std::size_t i = 0; i < w.rules.size(); ++i) {
      const RoadRuleChange& c = w.rules[i];
      out += (i ? std::string(22, ' ') : "") + pad(u(c.flag), flag_w + 2) + u(c.column) + " " +
             (c.from ? (c.from->empty() ? "(empty)" : u(*c.from)) : "(missing)") + " -> " + u(c.to) + "\n";
    }
    out += "     after the rules  " + texts_line(w.segments_after) + "\n";
  }
  if (road.working_rows.empty()) out += "   none: no booking reaches a working row\n";
}

void validation(std::string& out, const Road& road) {
  out += "5. Validation\n";
  std::size_t account_w = 0;
  for (const RoadWorkingRow& w : road.working_rows) account_w = std::max(account_w, width(u(w.skr51_account)));
  for (const RoadWorkingRow& w : road.working_rows) {
    out += "   " + pad(u(w.skr51_account), account_w) + "  ";
    if (w.invalid_reason)
      out += "invalid: " + u(*w.invalid_reason) + "; the row stands in " + utf8_text(road.invalid_file) + "\n";
    else
      out += "valid, CostAccountingString " + u(w.cost_accounting_string.value_or("")) + "\n";
  }
  if (road.working_rows.empty()) out += "   none\n";
}

void records(std::string& out, const Road& road) {
  out += "6. Records (values in hundredths, as the XML file has them)\n";
  const std::set<std::string_view> keys(ACCOUNT_INFO.begin(), ACCOUNT_INFO.end());
  for (const RoadRecord& r : road.records) {
    std::string head, values;
    for (const auto& [name, text] : r.leaves) {
      std::string& to = keys.count(name) ? head : values;
      if (name == names::kDecimals) continue;
      to += (to.empty() ? "" : "   ") + u(name) + " " + u(text);
    }
    out += "   " + head + "\n";
    out += "     record           " + values + "\n";
    std::size_t account_w = 0;
    for (const RoadContributor& c : r.contributors) account_w = std::max(account_w, width(u(c.skr51_account)));
    for (const RoadContributor& c : r.contributors)
      out += "     from " + pad(u(c.skr51_account), account_w) + "  " + values_line(c.values) + "\n";
  }
  if (road.records.empty()) out += "   none: no valid working row\n";
}

}  // namespace

std::string road_text(const Road& road) {
  std::string out = kind_title(road.kind) + " " + u(road.key) + " in " + road.month + "\n";
  if (road.kind == KeyKind::kDealerAccount && road.unmapped)
    out += "It has no translation: its bookings are reported in " + utf8_text(road.ignored_file) + ".\n";
  if (road.disk_note) out += "Note: " + *road.disk_note + "\n";
  using Step = std::function<void(std::string&, const Road&)>;
  std::vector<Step> steps = {balance_rows, bookings, translations, working_rows, validation, records};
  // A record is explained from its values down to the balance rows.
  if (road.kind == KeyKind::kRecord) std::reverse(steps.begin(), steps.end());
  for (const Step& step : steps) {
    out += "\n";
    step(out, road);
  }
  return out;
}

std::string totals_text(const MonthTotals& t) {
  std::string out = "Totals of " + t.month + ": every euro of the month's bookings accounted for\n\n";
  out += pad("", 24) + left_pad("euros", 16) + left_pad("rows", 8) + left_pad("units", 16) + left_pad("rows", 8) +
         "\n";
  auto line = [&](const std::string& name, const TotalTerm& e, const TotalTerm& q) {
    out += "  " + pad(name, 22) + left_pad(euros(e.amount), 16) + left_pad(std::to_string(e.rows), 8) +
           left_pad(euros(q.amount), 16) + left_pad(std::to_string(q.rows), 8) + "\n";
  };
  line("bookings", t.euros.bookings, t.units.bookings);
  line("= records", t.euros.records, t.units.records);
  line("+ invalid rows", t.euros.invalid, t.units.invalid);
  line("+ unmapped bookings", t.euros.unmapped, t.units.unmapped);
  line("- counted twice", t.euros.counted_twice, t.units.counted_twice);
  out += "  " + pad("difference", 22) + left_pad(euros(t.euros.difference), 16) + pad("", 8) +
         left_pad(euros(t.units.difference), 16) + "\n";
  return out;
}

}  // namespace tarvek
