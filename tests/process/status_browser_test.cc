// The status page opened in a real headless browser (Debian's
// chromium-headless-shell, which test.sh installs; without it this test
// fails). A copy of the page gets a probe script at its end that reads the
// rendered DOM (states, marks, colours, sizes, the chart bars) into a <pre>,
// and the browser's --dump-dom hands that back. The page itself has no script.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <map>
#include <set>

#include "child_process.h"
#include "export/folder_layout.h"
#include "export/protocol_log.h"
#include "status_files.h"

namespace tarvek {
namespace {

using namespace testing;
using Json = nlohmann::json;

// The browser binary: TARVEK_BROWSER if set, else chromium-headless-shell on
// the PATH; empty when there is none.
std::string find_program(const char* env, const std::string& name) {
  if (const char* given = std::getenv(env); given != nullptr && *given != 0) return given;
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  for (std::size_t start = 0; start <= dirs.size();) {
    std::size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    const fs::path candidate = fs::path(dirs.substr(start, end - start)) / name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
    start = end + 1;
  }
  return "";
}

constexpr const char* kProbe = R"js(
<script>
(() => {
  const box = (e) => { const r = e.getBoundingClientRect(); return {x: r.x, y: r.y, w: r.width, h: r.height}; };
  const out = {rows: [], legend: [], charts: [], page: {}};
  for (const li of document.querySelectorAll('.legend li'))
    out.legend.push({mark: li.querySelector('.cell').textContent, name: li.textContent.slice(li.querySelector('.cell').textContent.length),
                     bg: getComputedStyle(li.querySelector('.cell')).backgroundColor});
  for (const tr of document.querySelectorAll('table.grid tbody tr')) {
    const row = {folder: tr.dataset.folder, heading: tr.querySelector('th').textContent, cells: []};
    for (const c of tr.querySelectorAll('td .cell'))
      row.cells.push({month: c.dataset.month, state: c.dataset.state, mark: c.textContent, title: c.title,
                      bg: getComputedStyle(c).backgroundColor, box: box(c)});
    out.rows.push(row);
  }
  for (const f of document.querySelectorAll('figure')) {
    const zero = f.querySelector('line.zero'), none = f.querySelector('.no-chart');
    const chart = {folder: f.dataset.folder, zero: zero ? box(zero) : null, none: none ? none.textContent : null,
                   bars: []};
    for (const b of f.querySelectorAll('rect.bar'))
      chart.bars.push({month: b.dataset.month, title: b.querySelector('title').textContent, box: box(b)});
    out.charts.push(chart);
  }
  const grid = document.querySelector('.scroll');
  out.page = {scrollWidth: document.documentElement.scrollWidth, innerWidth: window.innerWidth,
              gridBox: box(grid), gridScroll: {sw: grid.scrollWidth, cw: grid.clientWidth,
                                               sh: grid.scrollHeight, ch: grid.clientHeight}, resources: performance.getEntriesByType('resource').length,
              fetching: document.querySelectorAll('[src],[href],link,iframe,object,embed,img').length,
              date: document.querySelector('time').getAttribute('datetime')};
  const pre = document.createElement('pre');
  pre.id = 'probe';
  pre.textContent = JSON.stringify(out);
  document.body.appendChild(pre);
})();
</script>
)js";

std::string unescape_html(std::string s) {
  const std::pair<const char*, const char*> entities[] = {{"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}};
  for (const auto& [from, to] : entities)
    for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + 1))
      s.replace(at, std::string(from).size(), to);
  return s;
}

// Opens the page with the probe in a browser window of the given width and
// returns what the probe found.
Json render(const ScratchFolder& dir, const fs::path& page, int width) {
  const std::string browser = find_program("TARVEK_BROWSER", "chromium-headless-shell");
  if (browser.empty()) {
    ADD_FAILURE() << "chromium-headless-shell not found: ./test.sh installs it (or set TARVEK_BROWSER)";
    return Json();
  }
  std::string html = read_file(page);
  const std::size_t end = html.rfind("</body>");
  if (end == std::string::npos) {
    ADD_FAILURE() << "no </body> in the page";
    return Json();
  }
  const fs::path probed = dir.path() / ("probed_" + std::to_string(width) + ".html");
  write_file(probed, html.substr(0, end) + kProbe + html.substr(end));
  const fs::path profile = dir.path() / ("profile_" + std::to_string(width));
  fs::create_directories(profile);
  const std::vector<std::string> args = {
      "60", browser, "--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
      "--disable-background-networking", "--disable-component-update", "--disable-sync",
      "--user-data-dir=" + profile.string(), "--window-size=" + std::to_string(width) + ",900", "--dump-dom",
      "file://" + probed.string()};
  const std::string timeout = find_program("TARVEK_TIMEOUT", "timeout");
  RunResult r = run_program(Program{timeout, args, dir.path(), {}}, dir.path());
  const std::string open = "<pre id=\"probe\">";
  const std::size_t from = r.out.find(open);
  const std::size_t to = r.out.find("</pre>", from);
  if (r.status != 0 || from == std::string::npos || to == std::string::npos) {
    ADD_FAILURE() << "the browser gave no probe (exit " << r.status << ")\n" << r.out.substr(0, 2000) << "\n"
                  << r.err.substr(0, 2000);
    return Json();
  }
  return Json::parse(unescape_html(r.out.substr(from + open.size(), to - from - open.size())));
}

// What the test lays out: per customer folder, per month index (0 = 2023-04)
// the state its files give and the unmapped total of its report.
struct MonthSetup {
  int index;
  const char* state;
  std::optional<double> total;
  const char* total_text;
};

void lay_out(const fs::path& base, const std::vector<MonthSetup>& months) {
  const std::vector<std::pair<std::string, std::string>> periods = {
      {"2023", "04"}, {"2023", "05"}, {"2023", "06"}, {"2023", "07"}, {"2023", "08"}, {"2023", "09"},
      {"2023", "10"}, {"2023", "11"}, {"2023", "12"}, {"2024", "01"}, {"2024", "02"}, {"2024", "03"}};
  for (const MonthSetup& m : months) {
    const auto& [year, month] = periods[m.index];
    const PeriodFiles f = period_files(base.string(), Period(std::stoi(year), std::stoi(month)));
    const std::string state = m.state;
    if (state == "exported") write_file(f.xml, xml_with_records(2));
    if (state == "no data") write_file(f.protocol_log, protocol_log_entry("ERROR", kNoDataMessage));
    if (state == "incomplete") write_file(f.protocol_log, protocol_log_entry("INFO", "(3, 7)"));
    if (m.total) write_file(f.ignored, unmapped_report({{"H-1", m.total_text}}, m.total_text));
  }
}

// Names that need escaping, and one in Latin-1 from an older system, as
// the page shows them.
const std::map<std::string, std::string> kShown = {
    {"Autohaus <M\xC3\xBCller> & S\xC3\xB6hne", "Autohaus <M\xC3\xBCller> & S\xC3\xB6hne"},
    {"Haus \"S\xFC\x64\"", "Haus \"S\xC3\xBC\x64\""},
    {"empty", "empty"}};
const std::map<std::string, std::vector<MonthSetup>> kSetups = {
    {"Autohaus <M\xC3\xBCller> & S\xC3\xB6hne",
     {{0, "exported", -1500.0, "-1500,0"},
      {1, "exported", -300.0, "-300,0"},
      {2, "exported", 750.0, "750,0"},
      {3, "no data", std::nullopt, ""},
      {4, "incomplete", -20.0, "-20,0"},
      {5, "exported", 0.0, "0,0"}}},
    {"Haus \"S\xFC\x64\"", {{11, "exported", 42.0, "42,0"}, {10, "no data", std::nullopt, ""}}},
    {"empty", {}},
};

// The setup of the folder the page shows as `folder`.
const std::vector<MonthSetup>& setup_of(const std::string& folder) {
  const auto it = std::find_if(kShown.begin(), kShown.end(), [&](const auto& s) { return s.second == folder; });
  EXPECT_NE(it, kShown.end()) << folder;
  static const std::vector<MonthSetup> kNone;
  return it == kShown.end() ? kNone : kSetups.at(it->first);
}

// The legend: four states, each with its own mark and colour; state ->
// mark, colour.
std::map<std::string, std::pair<std::string, std::string>> check_legend(const Json& page) {
  std::map<std::string, std::pair<std::string, std::string>> legend;
  std::set<std::string> marks, colours;
  for (const Json& l : page["legend"]) {
    legend[l["name"]] = {l["mark"], l["bg"]};
    marks.insert(l["mark"].get<std::string>());
    colours.insert(l["bg"].get<std::string>());
  }
  EXPECT_EQ(legend.size(), 4u);
  EXPECT_EQ(marks.size(), 4u) << "states are told apart without colour";
  EXPECT_EQ(colours.size(), 4u);
  return legend;
}

// The grid: one row per folder, one cell per month, each in its state's
// mark and colour, with its figures and the command that accounts for them
// in the tooltip.
void check_grid(const Json& page, const fs::path& kunden) {
  const auto legend = check_legend(page);
  ASSERT_EQ(page["rows"].size(), kSetups.size());
  for (const Json& row : page["rows"]) {
    const std::string folder = row["folder"];
    EXPECT_EQ(row["heading"], folder);
    const std::vector<MonthSetup>& months = setup_of(folder);
    ASSERT_EQ(row["cells"].size(), 12u) << folder;
    for (std::size_t i = 0; i < 12; ++i) {
      const Json& cell = row["cells"][i];
      std::string want = "not run";
      for (const MonthSetup& m : months)
        if (m.index == static_cast<int>(i)) want = m.state;
      SCOPED_TRACE(folder + " " + cell["month"].get<std::string>());
      EXPECT_EQ(cell["state"], want);
      EXPECT_EQ(cell["mark"], legend.at(want).first);
      EXPECT_EQ(cell["bg"], legend.at(want).second);
      EXPECT_GT(cell["box"]["w"].get<double>(), 10);
      EXPECT_GT(cell["box"]["h"].get<double>(), 10);
      const std::string title = cell["title"];
      EXPECT_NE(title.find(want), std::string::npos) << title;
      EXPECT_NE(title.find(want == "exported" ? "records: 2" : "records: -"), std::string::npos) << title;
      const std::size_t command =
          title.find("\naccounted for by: tarvek-explain --totals --month " + cell["month"].get<std::string>() + " ");
      ASSERT_NE(command, std::string::npos) << title;
      EXPECT_NE(title.find(kunden.string() + "/" + folder, command), std::string::npos) << title;
    }
  }
}

// The charts: one per folder, a bar per month with a total, pointing up
// from the zero line for a positive total and down for a negative one, and
// the largest amount the longest bar; a folder without amounts has one line
// instead of a chart with empty axes.
void check_charts(const Json& page) {
  ASSERT_EQ(page["charts"].size(), kSetups.size());
  for (const Json& chart : page["charts"]) {
    const std::string folder = chart["folder"];
    std::vector<MonthSetup> with_total;
    for (const MonthSetup& m : setup_of(folder))
      if (m.total) with_total.push_back(m);
    std::sort(with_total.begin(), with_total.end(), [](auto& a, auto& b) { return a.index < b.index; });
    ASSERT_EQ(chart["bars"].size(), with_total.size()) << folder;
    EXPECT_EQ(chart["zero"].is_null(), with_total.empty()) << folder;
    EXPECT_EQ(chart["none"].is_null(), !with_total.empty()) << folder;
    if (with_total.empty()) continue;
    const double zero = chart["zero"]["y"];
    double longest = 0, largest = 0;
    for (std::size_t i = 0; i < with_total.size(); ++i) {
      const Json& bar = chart["bars"][i];
      const double v = *with_total[i].total, y = bar["box"]["y"], h = bar["box"]["h"];
      SCOPED_TRACE(folder + " " + bar["month"].get<std::string>());
      if (v > 0) {
        EXPECT_NEAR(y + h, zero, 1.0);
      } else if (v < 0) {
        EXPECT_NEAR(y, zero, 1.0);
      }
      EXPECT_EQ(h > 0.5, v != 0) << h;
      if (std::fabs(v) > largest) {
        largest = std::fabs(v);
        EXPECT_GT(h, longest);
      }
      longest = std::max(longest, h);
      EXPECT_NE(bar["title"].get<std::string>().find(std::to_string(static_cast<int>(v))), std::string::npos)
          << bar["title"];
    }
  }
}

TEST(StatusPage, RendersTheGridAndTheChartsInABrowser) {
  // Its folder names hold "<", ">" and Latin-1 bytes, which Windows takes in no file name.
  if (windows_programs()) GTEST_SKIP() << "folder names Windows does not allow: Linux programs only";
  ScratchFolder dir;
  const fs::path kunden = dir.path() / "root/quillor/Kunden";
  for (const auto& [name, months] : kSetups) {
    fs::create_directories(kunden / name);
    lay_out(kunden / name, months);
  }
  const fs::path page = dir.path() / "status.html";
  RunResult r = run_program(Program{TARVEK_STATUS_BINARY,
                                    {"--html", page.string(), (dir.path() / "root").string()},
                                    dir.path(),
                                    {"TARVEK_TODAY=2024-04-05"}},
                            dir.path());
  ASSERT_EQ(r.status, 1) << "one month is incomplete\n" << r.err;
  const std::string html = read_file(page);
  EXPECT_EQ(html.find("<script"), std::string::npos) << "the page needs no script";

  const Json wide = render(dir, page, 1200);
  ASSERT_TRUE(wide.is_object());
  EXPECT_EQ(wide["page"]["date"], "2024-04-05");
  EXPECT_EQ(wide["page"]["resources"], 0) << "nothing is fetched";
  EXPECT_EQ(wide["page"]["fetching"], 0);
  check_grid(wide, kunden);
  check_charts(wide);

  // At a common width the small grid needs no scroll bar.
  const Json usual = render(dir, page, 1300);
  ASSERT_TRUE(usual.is_object());
  EXPECT_LE(usual["page"]["gridScroll"]["sw"].get<double>(), usual["page"]["gridScroll"]["cw"].get<double>());
  EXPECT_LE(usual["page"]["gridScroll"]["sh"].get<double>(), usual["page"]["gridScroll"]["ch"].get<double>());

  // On a narrow screen the page keeps to the width of the screen; the grid
  // scrolls inside its own box if it must.
  const Json narrow = render(dir, page, 360);
  ASSERT_TRUE(narrow.is_object());
  EXPECT_LE(narrow["page"]["scrollWidth"].get<double>(), narrow["page"]["innerWidth"].get<double>());
  EXPECT_LE(narrow["page"]["gridBox"]["w"].get<double>(), 360.0);
  EXPECT_EQ(narrow["rows"].size(), kSetups.size());
}

}  // namespace
}  // namespace tarvek
