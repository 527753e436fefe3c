/*
 * Builds the whole status page as one string, with its style sheet inline and no script, so that
 * the page needs no second file beside it. status_html writes the heading and the counts, then the
 * legend, the grid of folders by months and one SVG chart per folder; its helpers append to the
 * same string, so the order of calls is the order on the page. Names, paths, dates and month texts
 * pass through escape on their way into the markup, and computed SVG positions through coord. The
 * report is only read.
 */
#include "status/status_html.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <vector>

#include "status/status_figure_text.h"
#include "table/error_text.h"
#include "table/number_text.h"

namespace tarvek {

namespace {

// The order of the legend's entries; a new state must be added here to be explained on the page.
constexpr MonthState kStates[] = {MonthState::kExported, MonthState::kNoData, MonthState::kIncomplete,
                                  MonthState::kNotRun};

// Text for an element or an attribute in double quotes.
std::string escape(std::string_view text) {
  std::string out;
  // The loop goes byte by byte over what utf8_text returns. That is enough for UTF-8, since the
  // bytes of a multi-byte character are all above 0x7F and cannot match one of the cases.
  for (char c : utf8_text(text)) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      // As a character reference, a tooltip's line break stays part of the title text without
      // breaking the line of the page's source.
      case '\n':
        out += "&#10;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// An axis label: short enough for the chart's margin ("-254.5k", "1.2M").
std::string axis_text(double x) {
  char text[64];
  // The unit is chosen by size without the sign, so that losses and gains shorten alike: 9999
  // stays "9999", 10000 becomes "10.0k" and -1200000 becomes "-1.2M". snprintf cuts an extremely
  // large value to the buffer instead of running past it.
  const double a = std::fabs(x);
  if (a >= 1e6)
    std::snprintf(text, sizeof text, "%.1fM", x / 1e6);
  else if (a >= 1e4)
    std::snprintf(text, sizeof text, "%.1fk", x / 1e3);
  else
    std::snprintf(text, sizeof text, "%.0f", x);
  return text;
}

// Coordinates in SVG user units: a number with at most two decimals.
std::string coord(double x) {
  // Zeros are stripped only down to the decimal point, which is why it goes last: "12.50" becomes
  // "12.5" and "100.00" becomes "100", not "1". A tiny negative value arrives as "-0.00", shrinks
  // to "-0" and is written as "0".
  std::string s = two_decimal_text(x, '.');
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  return s == "-0" ? "0" : s;
}

std::string month_text(const MonthStatus& m) { return m.period.text(); }

// A path as a shell word: in single quotes unless it is plain.
std::string shell_word(const std::string& path) {
  // An empty path is not plain: unquoted it would vanish from the command, while quoted it stays
  // an argument of its own.
  const bool plain = !path.empty() && path.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                                             "0123456789_./-+:,@") == std::string::npos;
  if (plain) return path;
  std::string out = "'";
  // Nothing can be escaped inside single quotes, so a quote in the path closes the word, adds an
  // escaped quote and opens it again: it's becomes 'it'\''s'.
  for (char c : path) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// The figures of a month, and the command that accounts for them.
std::string tooltip(const FolderStatus& f, const MonthStatus& m) {
  // The result is plain text with real line breaks. The caller escapes it once for the attribute;
  // escaping here as well would show entities in the tooltip and spoil the command for copying.
  return f.name + " " + month_text(m) + ": " + std::string(state_name(m.state)) + "\nrecords: " +
         count_text(m.records) + "\nunmapped accounts: " + count_text(m.unmapped_accounts) +
         "\nunmapped euros: " + total_text(m.unmapped_euros) + "\nunmapped units: " + total_text(m.unmapped_units) +
         "\ninvalid rows: " + count_text(m.invalid_rows) + "\naccounted for by: tarvek-explain --totals --month " +
         month_text(m) + " " + shell_word(f.path);
}

// The class names here must match those the functions below write, and the .cell variants must
// match the css_class of each state, or a cell loses its colours. The colours are variables, so
// one change reaches the legend and the grid together.
constexpr std::string_view kStyle = R"css(
:root { --exported: #b7e1b9; --exported-ink: #1b5e20; --no-data: #dde3ea; --no-data-ink: #37474f;
        --incomplete: #f6b4b4; --incomplete-ink: #8e0000; --not-run: #ffffff; --not-run-ink: #6d6d6d;
        --line: #9e9e9e; --bar: #1565c0; --bar-neg: #ad5a00; }
* { box-sizing: border-box; }
body { font: 15px/1.4 system-ui, -apple-system, "Segoe UI", Roboto, "DejaVu Sans", sans-serif;
       margin: 0 auto; padding: 1rem; max-width: 72rem; color: #212121; background: #fff; }
h1 { font-size: 1.4rem; margin: 0 0 .25rem; }
h2 { font-size: 1.1rem; margin: 1.5rem 0 .5rem; }
p { margin: .25rem 0; }
.summary { font-weight: 600; }
.legend { list-style: none; padding: 0; margin: .75rem 0; display: flex; flex-wrap: wrap; gap: .4rem 1.2rem; }
.legend li { display: flex; align-items: center; gap: .4rem; }
.scroll { overflow-x: auto; overflow-y: hidden; width: fit-content; max-width: 100%; border: 1px solid #e0e0e0; }
table.grid { border-collapse: collapse; font-variant-numeric: tabular-nums; }
.grid th, .grid td { padding: 0; text-align: center; }
.grid thead th { font-weight: 600; font-size: .8rem; padding: .2rem .1rem; background: #fafafa; }
.nowrap { white-space: nowrap; }
.grid tbody th { text-align: left; font-weight: 500; padding: .1rem .6rem .1rem .4rem; white-space: nowrap;
                 position: sticky; left: 0; background: #fff; max-width: 14rem; overflow: hidden;
                 text-overflow: ellipsis; }
.cell { display: inline-block; text-align: center; width: 2rem; height: 1.7rem; line-height: 1.7rem; margin: 1px;
        font-weight: 700; border: 1px solid var(--line); border-radius: 3px; }
.cell.exported { background: var(--exported); color: var(--exported-ink); border-color: var(--exported-ink); }
.cell.no-data { background: var(--no-data); color: var(--no-data-ink); }
.cell.incomplete { background: var(--incomplete); color: var(--incomplete-ink); border: 2px solid var(--incomplete-ink); }
.cell.not-run { background: var(--not-run); color: var(--not-run-ink); border-style: dashed; }
.charts { display: grid; grid-template-columns: repeat(auto-fill, minmax(17rem, 1fr)); gap: 1rem; }
figure { margin: 0; break-inside: avoid; }
figcaption { font-weight: 500; font-size: .9rem; overflow-wrap: anywhere; }
svg.chart { display: block; width: 100%; height: auto; }
svg.chart text { font-size: 9px; fill: #555; }
svg.chart .zero { stroke: #424242; stroke-width: 1; }
svg.chart .bar { fill: var(--bar); }
svg.chart .bar.neg { fill: var(--bar-neg); }
svg.chart .none { fill: #bdbdbd; }
.no-chart { color: #555; font-size: .9rem; }
@media (max-width: 40rem) {
  body { padding: .5rem; font-size: 14px; }
  .cell { width: 1.15rem; height: 1.4rem; line-height: 1.4rem; margin: 0; font-size: .7rem; }
  .grid thead th { font-size: .7rem; }
  .grid tbody th { max-width: 5.5rem; padding: .1rem .25rem; font-size: .8rem; }
}
@media print {
  @page { margin: 12mm; }
  body { max-width: none; padding: 0; font-size: 10pt; }
  * { -webkit-print-color-adjust: exact; print-color-adjust: exact; }
  .scroll { overflow: visible; border: 0; }
  .grid tbody th { position: static; max-width: none; }
  .grid thead { display: table-header-group; }
  .grid tr { break-inside: avoid; }
  .cell { width: 1.6rem; height: 1.3rem; line-height: 1.3rem; }
  .charts { grid-template-columns: repeat(3, 1fr); gap: .5rem; }
}
)css";

void append_legend(std::string& out) {
  out += "<ul class=\"legend\">\n";
  // Class and mark come from the same calls as in the grid, so the legend cannot drift from the
  // cells it explains.
  for (MonthState s : kStates)
    out += "<li><span class=\"cell " + std::string(state_shown(s).css_class) + "\">" + std::string(state_mark(s)) +
           "</span>" + std::string(state_name(s)) + "</li>\n";
  out += "</ul>\n";
}

// The months of the report: every folder has the same ones, the trailing
// twelve of the same day.
std::vector<const MonthStatus*> report_months(const StatusReport& report) {
  // The pointers lead into the first folder's months, so they hold only while the report lives
  // unchanged. A report without folders gives an empty list, which callers must check before
  // taking front() or back().
  std::vector<const MonthStatus*> months;
  if (!report.folders.empty())
    for (const MonthStatus& m : report.folders.front().months) months.push_back(&m);
  return months;
}

void append_grid(std::string& out, const StatusReport& report) {
  const std::vector<const MonthStatus*> months = report_months(report);
  out += "<div class=\"scroll\">\n<table class=\"grid\">\n<thead>\n<tr><th rowspan=\"2\" scope=\"col\">Folder</th>";
  // One heading per year over its months, then the months.
  for (std::size_t i = 0; i < months.size();) {
    // j runs to the first month of another year and is at least i + 1, so the outer loop always
    // advances. For February 2024 to January 2025 the first heading spans 11 columns and the
    // second spans 1.
    std::size_t j = i;
    while (j < months.size() && months[j]->period.year() == months[i]->period.year()) ++j;
    // Over a single month the full year would widen that month's column.
    const std::string year = months[i]->period.year_text();
    // A lone month of 2025 gets an apostrophe (U+2019 in UTF-8) and "25"; the title keeps the full
    // year. The length test keeps substr to years of four characters.
    const std::string label = j - i == 1 && year.size() == 4 ? "\xE2\x80\x99" + year.substr(2) : year;
    out += "<th colspan=\"" + std::to_string(j - i) + "\" scope=\"colgroup\" title=\"" + escape(year) + "\">" +
           escape(label) + "</th>";
    i = j;
  }
  out += "</tr>\n<tr>";
  for (const MonthStatus* m : months)
    out += "<th scope=\"col\" title=\"" + escape(month_text(*m)) + "\">" + escape(m->period.month_text()) + "</th>";
  out += "</tr>\n</thead>\n<tbody>\n";
  for (const FolderStatus& f : report.folders) {
    out += "<tr data-folder=\"" + escape(f.name) + "\"><th scope=\"row\" title=\"" + escape(f.path) + "\">" +
           escape(f.name) + "</th>";
    // Cells follow the folder's own months, while the headings come from the first folder: a
    // folder with other months would stand under the wrong headings.
    for (const MonthStatus& m : f.months)
      out += "<td><span class=\"cell " + std::string(state_shown(m.state).css_class) + "\" data-month=\"" +
             escape(month_text(m)) + "\" data-state=\"" + std::string(state_name(m.state)) + "\" title=\"" +
             escape(tooltip(f, m)) + "\">" + std::string(state_mark(m.state)) + "</span></td>";
    out += "</tr>\n";
  }
  out += "</tbody>\n</table>\n</div>\n";
}

// The chart's frame in SVG user units.
constexpr double kChartLeft = 44, kChartSlot = 24, kChartTop = 10, kChartPlot = 90, kChartBottom = 16;

// One month's bar, up from or down from the zero line, or a dot when the
// month has no unmapped-account report; its month below it.
std::string month_bar(const MonthStatus& m, std::size_t i, double zero, double range, double height) {
  // The left edge of the month's slot: for i = 2 it is 44 + 48 = 92, with the label centred at 104
  // and the bar, 3 units in from each side, from 95 to 113.
  const double x = kChartLeft + kChartSlot * static_cast<double>(i);
  const std::string label = "<text x=\"" + coord(x + kChartSlot / 2) + "\" y=\"" + coord(height - 4) +
                            "\" text-anchor=\"middle\">" + escape(m.period.month_text()) + "</text>";
  // An absent figure differs from an amount of 0: it gets a dot on the zero line, where a 0 gets a
  // bar of no height with its amount in the title.
  if (!m.unmapped_euros)
    return "<circle class=\"none\" cx=\"" + coord(x + kChartSlot / 2) + "\" cy=\"" + coord(zero) +
           "\" r=\"1.5\"><title>" + escape(month_text(m)) + ": no unmapped-account report</title></circle>" + label +
           "\n";
  const double v = *m.unmapped_euros;
  // range must be above 0, which append_chart sees to before it calls. An amount that is not
  // finite took no part in the scale, so it gets the full plot height instead of a coordinate that
  // is no number.
  double h = std::isfinite(v) ? kChartPlot * std::fabs(v) / range : kChartPlot;
  if (v != 0 && h < 1) h = 1;  // a small amount still shows
  // SVG's y grows downwards and a rectangle hangs from its top edge: a positive bar starts h above
  // the zero line, a negative one starts on it.
  const double y = v > 0 ? zero - h : zero;
  return "<rect class=\"bar" + std::string(v < 0 ? " neg" : "") + "\" data-month=\"" + escape(month_text(m)) +
         "\" x=\"" + coord(x + 3) + "\" y=\"" + coord(y) + "\" width=\"" + coord(kChartSlot - 6) + "\" height=\"" +
         coord(h) + "\"><title>" + escape(month_text(m) + ": " + total_text(v) + " euros") + "</title></rect>" + label +
         "\n";
}

// A bar per month that has an unmapped amount in euros, scaled to the
// folder's own largest amounts; one line instead for a folder that has none
// in these months.
void append_chart(std::string& out, const FolderStatus& f) {
  // Twelve months make a width of 44 + 24 * 12 + 4 = 336 units. The style scales the drawing to
  // its column, so these units set proportions, not pixels.
  const double width = kChartLeft + kChartSlot * static_cast<double>(f.months.size()) + 4;
  const double height = kChartTop + kChartPlot + kChartBottom;
  // Starting both at 0 keeps the zero line inside the plot: with gains only it lies at the bottom
  // (y = 100), with losses only at the top (y = 10).
  double high = 0, low = 0;
  for (const MonthStatus& m : f.months)
    if (m.unmapped_euros && std::isfinite(*m.unmapped_euros)) {
      high = std::max(high, *m.unmapped_euros);
      low = std::min(low, *m.unmapped_euros);
    }
  out += "<figure data-folder=\"" + escape(f.name) + "\"><figcaption>" + escape(f.name) + "</figcaption>\n";
  // The two are equal only while both are 0, when no month has a finite amount other than 0.
  // Returning here also keeps the divisions by range below from dividing by zero.
  if (high == low) {
    out += "<p class=\"no-chart\">No unmapped amount in these months.</p></figure>\n";
    return;
  }
  const double range = high - low;
  // With high = 300 and low = -100 the range is 400 and the zero line lies at 10 + 90 * 300 / 400
  // = 77.5. The bar of 300 is then 67.5 tall and reaches the top at 10; that of -100 is 22.5 tall
  // and ends at 100.
  const double zero = kChartTop + kChartPlot * high / range;
  out += "<svg class=\"chart\" viewBox=\"0 0 " + coord(width) + " " + coord(height) +
         "\" role=\"img\" aria-label=\"" + escape("unmapped euros per month, " + f.name) + "\">\n";
  out += "<text x=\"" + coord(kChartLeft - 4) + "\" y=\"" + coord(kChartTop + 3) + "\" text-anchor=\"end\">" +
         escape(axis_text(high)) + "</text>";
  out += "<text x=\"" + coord(kChartLeft - 4) + "\" y=\"" + coord(kChartTop + kChartPlot) +
         "\" text-anchor=\"end\">" + escape(axis_text(low)) + "</text>\n";
  for (std::size_t i = 0; i < f.months.size(); ++i) out += month_bar(f.months[i], i, zero, range, height);
  // Drawn after the bars, since later SVG shapes cover earlier ones and the line must stay visible
  // across them.
  out += "<line class=\"zero\" x1=\"" + coord(kChartLeft) + "\" x2=\"" + coord(width - 2) + "\" y1=\"" +
         coord(zero) + "\" y2=\"" + coord(zero) + "\"/>\n</svg></figure>\n";
}

}  // namespace

std::string_view state_mark(MonthState state) { return state_shown(state).mark; }

std::string status_html(const StatusReport& report) {
  const StateCounts c = count_states(report);
  const std::vector<const MonthStatus*> months = report_months(report);
  std::string out;
  out += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
  out += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
  out += "<title>tarvek status " + escape(report.date) + "</title>\n<style>" + std::string(kStyle) + "</style>\n";
  out += "</head>\n<body>\n<header>\n<h1>tarvek status</h1>\n";
  out += "<p class=\"date\">As of <time datetime=\"" + escape(report.date) + "\">" + escape(report.date) + "</time>";
  // Without folders there is no first or last month to name, and front() or back() of an empty
  // vector would be undefined.
  if (!months.empty())
    out += ": the months <span class=\"nowrap\">" + escape(month_text(*months.front())) + "</span> to <span class=\"nowrap\">" +
           escape(month_text(*months.back())) + "</span>";
  out += "</p>\n<p class=\"summary\">" + std::to_string(c.folders) + (c.folders == 1 ? " folder" : " folders") +
         ": " + std::to_string(c.exported) + " exported, " + std::to_string(c.no_data) + " no data, " +
         std::to_string(c.incomplete) + " incomplete, " + std::to_string(c.not_run) + " not run</p>\n</header>\n";
  out += "<main>\n<section>\n<h2>Months</h2>\n";
  append_legend(out);
  append_grid(out, report);
  out += "</section>\n<section>\n<h2>Unmapped euros per month</h2>\n";
  out += "<p>Sum of the bookings in euros of dealer accounts without translation (CumulatedYear of the "
         "unmapped-account report, statistics accounts left out); each chart has its own scale.</p>\n"
         "<div class=\"charts\">\n";
  // The charts follow the folder order of the grid's rows, and each call closes its own figure, so
  // a folder without a chart leaves the markup balanced.
  for (const FolderStatus& f : report.folders) append_chart(out, f);
  out += "</div>\n</section>\n</main>\n</body>\n</html>\n";
  return out;
}

}  // namespace tarvek
