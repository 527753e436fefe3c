/*
 * Prints each folder as its name, a table and an empty line, then one summary line. status_text
 * turns the months into rows of strings with month_row and hands them to append_table together,
 * since a column is as wide as its widest entry. The numbers of the summary come from
 * count_states.
 */
#include "status/status_text.h"

#include <algorithm>
#include <array>
#include <vector>

#include "status/status_figure_text.h"

namespace tarvek {

namespace {

constexpr std::size_t kColumns = 7;
// The columns are fixed by position here, in kLeft and in month_row. A list shorter than kColumns
// still compiles and leaves null or false at its end.
constexpr std::array<const char*, kColumns> kHeadings = {
    "month", "state", "records", "unmapped_accounts", "unmapped_euros", "unmapped_units", "invalid_rows"};
// Month and state read from the left, the figures are right-aligned.
constexpr std::array<bool, kColumns> kLeft = {true, true, false, false, false, false, false};

using Row = std::array<std::string, kColumns>;

Row month_row(const MonthStatus& m) {
  return {m.period.text(),           std::string(state_name(m.state)), count_text(m.records),
          count_text(m.unmapped_accounts), total_text(m.unmapped_euros),     total_text(m.unmapped_units),
          count_text(m.invalid_rows)};
}

void append_table(std::string& out, const std::vector<Row>& rows) {
  std::array<std::size_t, kColumns> width{};
  for (const Row& r : rows)
    for (std::size_t c = 0; c < kColumns; ++c) width[c] = std::max(width[c], r[c].size());
  for (const Row& r : rows) {
    std::string line;
    for (std::size_t c = 0; c < kColumns; ++c) {
      if (c > 0) line += "  ";
      // Cannot wrap below zero, as width[c] is the maximum over these same rows: beside
      // "incomplete" (10), "exported" (8) gets 2 spaces.
      const std::string pad(width[c] - r[c].size(), ' ');
      line += kLeft[c] ? r[c] + pad : pad + r[c];
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out += line + "\n";
  }
}

}  // namespace

std::string status_text(const StatusReport& report) {
  std::string out;
  for (const FolderStatus& f : report.folders) {
    out += f.name + "\n";
    std::vector<Row> rows;
    // The headings go in as a row so that they count towards the widths.
    rows.push_back(Row{kHeadings[0], kHeadings[1], kHeadings[2], kHeadings[3], kHeadings[4], kHeadings[5],
                       kHeadings[6]});
    for (const MonthStatus& m : f.months) rows.push_back(month_row(m));
    append_table(out, rows);
    out += "\n";
  }
  const StateCounts c = count_states(report);
  const std::size_t months = c.exported + c.no_data + c.incomplete + c.not_run;
  out += report.date + ": " + std::to_string(c.folders) + (c.folders == 1 ? " folder, " : " folders, ") +
         std::to_string(months) + " months: " + std::to_string(c.exported) + " exported, " +
         std::to_string(c.no_data) + " no data, " + std::to_string(c.incomplete) + " incomplete, " +
         std::to_string(c.not_run) + " not run\n";
  return out;
}

}  // namespace tarvek
