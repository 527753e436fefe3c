/*
 * Turns a finished Road into text for a person to read. road_text writes a title line and then
 * runs the section writers from a list; each appends to the same string and reads the Road without
 * changing it, so the order of the list is the order on the page. Sections with columns go over
 * their rows twice: once to find the widest cell, once to print. views_text joins several such
 * texts under one sentence that names the views.
 */
#include "explain/explain_text.h"

#include <algorithm>
#include <array>
#include <functional>
#include <set>

#include "explain/explain_text_forms.h"
#include "table/error_text.h"
#include "table/names.h"

namespace tarvek {

namespace {

// "Marke 02  Standort 01  ...", wrapped after `head`.
std::string texts_lines(const std::string& head, const Texts& texts) {
  // A missing text and an empty one are different findings, so each gets its own word. The indent
  // of 22 is the width of the labels passed as `head`, which puts wrapped lines under the first
  // item.
  std::vector<std::string> items;
  for (const auto& [name, text] : texts)
    items.push_back(u(name) + " " + (text ? (text->empty() ? "(empty)" : u(*text)) : "(missing)"));
  return wrapped(head, items, 22, "  ");
}

// Null means that the input has no such column, which is kept apart from an empty cell. Other text
// is shown as it was read, not as a parsed number, so a reader can compare it with the sum beside
// it.
std::string field(const std::optional<std::string>& text) {
  if (!text) return "(no column)";
  return text->empty() ? "(empty)" : u(*text);
}

// A segment or code as the text shows it: "(empty)" for an empty one.
std::string part(std::string_view latin1) { return latin1.empty() ? "(empty)" : u(latin1); }

// The titles are indexed by the enumerator's value, so their order must follow KeyKind, and a new
// kind needs its title at the same place.
std::string kind_title(KeyKind kind) {
  constexpr std::array<std::string_view, 3> kTitles = {"Dealer account", "SKR51 account", "CostAccountingString"};
  return std::string(kTitles[static_cast<std::size_t>(kind)]);
}

// Where a booking's balance row stands.
std::string source_of(const RoadBooking& b) {
  // Has to come first: the carry-forward booking has no balance row, so there is no file and line
  // to name.
  if (b.balance_row == kNoBalanceRow) return "the carry-forward booking";
  return utf8_text(b.file) + " line " + std::to_string(b.line);
}

// The widths come from balance_rows, which measures all rows before the first is printed.
std::string balance_row_line(const RoadBalanceRow& b, std::size_t file_w, std::size_t account_w) {
  const bool made = b.balance_row == kNoBalanceRow;
  const std::string where = made ? "carry-forward booking" : utf8_text(b.file) + " line " + std::to_string(b.line);
  const std::string head =
      "   " + pad(where, file_w) + "  " + pad(shown_key(b.dealer_account), account_w) + "  " + u(b.period) + "   ";
  // A row made by the run has no input fields to show, so it ends here with its amount and where
  // that came from.
  if (made) return wrapped(head, {"amount " + euros(b.amount), "(made by the run: minus the opening rows' total)"}, 6);
  // Fields 0 and 1 are shown as the terms of the amount, 2 and 3 as those of the quantity. With
  // "100,00" and "-20,00" in the first two, the item reads "amount 100,00 + -20,00 = 80,00".
  std::vector<std::string> parts = {
      "amount " + field(b.fields[0]) + " + " + field(b.fields[1]) + " = " + euros(b.amount),
      "quantity " + field(b.fields[2]) + " + " + field(b.fields[3]) + " = " + euros(b.quantity)};
  if (b.left_out) parts.push_back("left out: " + *b.left_out);
  return wrapped(head, parts, 6);
}

// Lists the rows left out as well as those that made bookings, so the count in the heading covers
// both.
void balance_rows(std::string& out, const Road& road) {
  out += "1. Balance rows (" + std::to_string(road.balance_rows.size()) + ")\n";
  std::size_t file_w = 0, account_w = 0;
  bool zero = false;
  for (const RoadBalanceRow& b : road.balance_rows) {
    file_w = std::max(file_w, width(utf8_text(b.file) + " line " + std::to_string(b.line)));
    account_w = std::max(account_w, width(shown_key(b.dealer_account)));
    // Either of the two zero reasons asks for the note below, which is printed once however many
    // rows have one. A row that was not left out has no reason and equals neither.
    zero = zero || b.left_out == kLeftOutZero || b.left_out == kLeftOutZeroOpening;
  }
  for (const RoadBalanceRow& b : road.balance_rows) out += balance_row_line(b, file_w, account_w);
  if (road.balance_rows.empty()) out += "   none\n";
  if (zero) out += "   (a row whose amount and quantity are both 0 makes no booking)\n";
}

// Amounts are padded on the left, so with two decimals each their commas stand under one another;
// the other columns are padded on the right.
void bookings(std::string& out, const Road& road) {
  out += "2. Bookings (" + std::to_string(road.bookings.size()) + ")\n";
  std::size_t account_w = 0, column_w = 0, amount_w = 0;
  for (const RoadBooking& b : road.bookings) {
    account_w = std::max(account_w, width(shown_key(b.dealer_account)));
    column_w = std::max(column_w, width(u(b.column)));
    amount_w = std::max(amount_w, width(euros(b.amount)));
  }
  for (const RoadBooking& b : road.bookings)
    out += wrapped("   " + pad(std::string(booking_kind_name(b.kind)), 10) + "  " +
                       pad(shown_key(b.dealer_account), account_w) + "  " + pad(u(b.column), column_w) + "  " +
                       left_pad(euros(b.amount), amount_w) + "   ",
                   {"from " + source_of(b)}, 6);
  if (road.bookings.empty()) out += "   none\n";
}

// Prints the translation rows first and then the accounts that have none, as one table.
void translations(std::string& out, const Road& road) {
  out += "3. Translation\n";
  std::size_t account_w = 0, skr_w = 0;
  for (const RoadTranslation& t : road.translations) {
    account_w = std::max(account_w, width(shown_key(t.dealer_account)));
    skr_w = std::max(skr_w, width(shown_key(t.skr51_account)));
  }
  // The accounts without translation count towards the same width, so that both lists share their
  // first column.
  for (const RoadUnmapped& m : road.unmapped_accounts) account_w = std::max(account_w, width(shown_key(m.dealer_account)));
  for (const RoadTranslation& t : road.translations) {
    std::vector<std::string> items = {t.line == 0 ? std::string("the carry-forward row the run adds")
                                                  : "line " + std::to_string(t.line)};
    // Each translation row of an account takes all its bookings. An account with 2 rows gets "(one
    // of 2 translation rows: its amounts count 2 times)" on both lines, which explains totals
    // higher than its bookings.
    if (t.rows_of_account > 1)
      items.push_back("(one of " + std::to_string(t.rows_of_account) + " translation rows: its amounts count " +
                      std::to_string(t.rows_of_account) + " times)");
    out += wrapped("   " + pad(shown_key(t.dealer_account), account_w) + "  ->  " +
                       pad(shown_key(t.skr51_account), skr_w) + "   ",
                   items, 6);
  }
  for (const RoadUnmapped& m : road.unmapped_accounts) {
    std::vector<std::string> items = {"no translation: reported in " + utf8_text(road.ignored_file)};
    // Of the account's values only CumulatedYear is shown. The comma is added to the item before
    // it and the separator is a single blank, so the line reads as one sentence and the comma
    // stays behind if the amount wraps.
    for (const auto& [name, amount] : m.values)
      if (name == names::kCumulatedYear) items.back() += ",", items.push_back("CumulatedYear " + euros(amount));
    out += wrapped("   " + pad(shown_key(m.dealer_account), account_w) + "  ", items, 6, " ");
  }
  if (road.translations.empty() && road.unmapped_accounts.empty()) out += "   none\n";
}

// Says how the make came through the make-list join. Without a make code there was no entry, and
// the make before the join is shown next to the one after it. That make is read from the first of
// `segments_before`, which therefore must not be empty and must have the make in front.
std::string make_join(const RoadWorkingRow& w) {
  if (w.make_code) return "make " + part(w.make_after_join) + " has make code " + part(*w.make_code);
  const std::optional<std::string>& make = w.segments_before.front().second;
  return "make " + (make ? part(*make) : std::string("(missing)")) + " has no make-list entry: make " +
         part(w.make_after_join);
}

// The caller has already written the label, so the first change follows it directly and later ones
// start with 22 blanks to stand below it. Changes keep the order of `rules`. The result brings its
// own line end, also when no rule fired.
std::string rules_lines(const RoadWorkingRow& w) {
  if (w.rules.empty()) return "none fired\n";
  std::size_t flag_w = 0;
  for (const RoadRuleChange& c : w.rules) flag_w = std::max(flag_w, width(u(c.flag)));
  std::string out;
  for (std::size_t i = 0; i < w.rules.size(); ++i) {
    const RoadRuleChange& c = w.rules[i];
    out += (i ? std::string(22, ' ') : "") + pad(u(c.flag), flag_w + 2) + u(c.column) + " " +
           (c.from ? part(*c.from) : "(missing)") + " -> " + part(c.to) + "\n";
  }
  return out;
}

void working_row(std::string& out, const Road& road, const RoadWorkingRow& w) {
  out += "   " + shown_key(w.skr51_account) + "\n";
  out += wrapped("     pivot cells      ", value_items(w.cells), 22);
  // A pivot cell can sum several dealer accounts, so for a dealer key its own share and the names
  // of the others are shown too. The other kinds of key have no single dealer account to set
  // apart.
  if (road.kind == KeyKind::kDealerAccount) {
    out += wrapped("     of this account  ", value_items(w.share), 22);
    std::vector<std::string> others;
    for (const std::string& a : w.other_dealer_accounts) others.push_back(shown_key(a));
    if (!others.empty()) out += wrapped("     the rest from    ", others, 22);
  }
  out += texts_lines("     split            ", w.segments_before);
  out += "     make join        " + make_join(w) + "\n";
  out += "     rules            " + rules_lines(w);
  out += texts_lines("     after the rules  ", w.segments_after);
}

void working_rows(std::string& out, const Road& road) {
  out += "4. Working rows\n";
  for (const RoadWorkingRow& w : road.working_rows) working_row(out, road, w);
  if (road.working_rows.empty()) out += "   none: no booking reaches a working row\n";
}

// Gives each working row one verdict, in the order of the section before, so the two can be read
// side by side.
void validation(std::string& out, const Road& road) {
  out += "5. Validation\n";
  std::size_t account_w = 0;
  for (const RoadWorkingRow& w : road.working_rows) account_w = std::max(account_w, width(shown_key(w.skr51_account)));
  for (const RoadWorkingRow& w : road.working_rows) {
    const std::string head = "   " + pad(shown_key(w.skr51_account), account_w) + "  ";
    // An invalid row is told by its reason. The reason and the file are two items joined by one
    // blank, so a long line breaks between them and not within the reason.
    if (w.invalid_reason)
      out += wrapped(head, {"invalid: " + u(*w.invalid_reason) + ";", "the row stands in " + utf8_text(road.invalid_file)},
                     6, " ");
    else
      out += head + "valid, CostAccountingString " + u(w.cost_accounting_string.value_or("")) + "\n";
  }
  if (road.working_rows.empty()) out += "   none\n";
}

void record(std::string& out, const RoadRecord& r) {
  // Leaves named in ACCOUNT_INFO identify the record and go on its first line; the others are its
  // values. The decimals leaf is dropped, as the section's heading already says that values are in
  // hundredths.
  const std::set<std::string_view> keys(ACCOUNT_INFO.begin(), ACCOUNT_INFO.end());
  std::vector<std::string> head, values;
  for (const auto& [name, text] : r.leaves)
    if (name != names::kDecimals) (keys.count(name) ? head : values).push_back(u(name) + " " + u(text));
  if (r.on_disk_only) head.emplace_back("(on disk only)");
  out += wrapped("   ", head, 5);
  out += wrapped(r.on_disk_only ? "     on disk          " : "     record           ", values, 22);
  std::size_t account_w = 0;
  for (const RoadContributor& c : r.contributors) account_w = std::max(account_w, width(shown_key(c.skr51_account)));
  // Contributors are in euros while the record above them is in hundredths: 12,34 here corresponds
  // to 1234 there.
  for (const RoadContributor& c : r.contributors)
    out += wrapped("     from " + pad(shown_key(c.skr51_account), account_w) + "  ", value_items(c.values), 22);
}

// The heading tells whose values follow: when the file on disk differs, those worked out now are
// shown and the reader is told so.
void records(std::string& out, const Road& road) {
  out += road.disk_agrees ? "6. Records (values in hundredths, as the XML file has them)\n"
                          : "6. Records (values in hundredths as worked out now, not as the XML file on disk has them)\n";
  for (const RoadRecord& r : road.records) record(out, r);
  if (road.records.empty()) out += "   none: no valid working row\n";
}

}  // namespace

std::string road_text(const Road& road) {
  std::string out = kind_title(road.kind) + " " + shown_key(road.key) + " in " + road.month;
  out += road.disk_only ? ": only the XML file on disk has it\n" : "\n";
  if (road.kind == KeyKind::kDealerAccount && road.unmapped)
    out += "It has no translation: its bookings are reported in " + utf8_text(road.ignored_file) + ".\n";
  if (road.disk_note) out += "Note: " + *road.disk_note + "\n";
  using Step = std::function<void(std::string&, const Road&)>;
  // The section numbers are part of the headings, so a reversed list prints 6 down to 1 and each
  // step keeps its number.
  std::vector<Step> steps = {balance_rows, bookings, translations, working_rows, validation, records};
  // A record is explained from its values down to the balance rows, and as
  // far as the file on disk goes when only the file has it.
  if (road.kind == KeyKind::kRecord) std::reverse(steps.begin(), steps.end());
  // Must follow the reversal: for a record the first step is then `records`, the one with
  // something to show. Cut before it, the list would keep the balance rows instead.
  if (road.disk_only) steps.resize(1);
  for (const Step& step : steps) {
    out += "\n";
    step(out, road);
  }
  return out;
}

// `views` must hold at least one road, since the first gives the key and the month for the opening
// sentence. A single view is printed without that sentence.
std::string views_text(const std::vector<Road>& views) {
  if (views.size() == 1) return road_text(views.front());
  std::string out = shown_key(views.front().key) + " names " + std::to_string(views.size()) + " things in " +
                    views.front().month + ":";
  // Three views read "dealer account, SKR51 account and CostAccountingString": a blank before the
  // first, " and " before the last, a comma before those between.
  for (std::size_t i = 0; i < views.size(); ++i)
    out += std::string(i == 0 ? " " : i + 1 == views.size() ? " and " : ", ") +
           std::string(key_kind_title(views[i].kind));
  out += "; each view follows (--as dealer, skr51 or record shows one)\n";
  for (const Road& road : views) {
    out += '\n';
    out += road_text(road);
  }
  return out;
}

}  // namespace tarvek
