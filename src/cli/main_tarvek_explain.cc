// Why the benchmark shows a figure: the road of one account through a month
// from the balance rows to the XML record, worked out by the export's own
// stages, or the month's reconciliation. Reads only; writes nothing.
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command_line.h"
#include "cli/program_options.h"
#include "explain/explain_json.h"
#include "explain/explain_key.h"
#include "explain/explain_text.h"
#include "export/clock.h"
#include "export/trailing_periods.h"
#include "ledger/period.h"
#include "platform/folder.h"
#include "platform/memory.h"
#include "table/error.h"
#include "table/error_text.h"

namespace {

constexpr std::string_view kSynopsis =
    "usage: tarvek-explain [--json] [--month YYYY-MM] KEY [FOLDER]\n"
    "       tarvek-explain [--json] [--month YYYY-MM] --totals [FOLDER]\n"
    "       tarvek-explain --help | --version\n";

constexpr std::string_view kDetails =
    "\n"
    "Works one month of the base folder FOLDER (default: the working directory)\n"
    "out in memory with the export's own stages and shows the road of KEY through\n"
    "it: the balance rows in the month's window (file, line, period key, the\n"
    "amounts as the file wrote them), the bookings made from them, the translation\n"
    "rows they found, the working rows they reached with the rules that changed\n"
    "their segments, the validation, and the records of the XML file with every\n"
    "SKR51 account that sums into them. A line before the road says so when the\n"
    "month's XML file on disk holds other values.\n"
    "\n"
    "KEY is a dealer account as the balance files write it (its statistics\n"
    "bookings, with _STK, included), an SKR51 account, or the\n"
    "CostAccountingString of a record (then the road starts at the record).\n"
    "\n"
    "  --month YYYY-MM  the month (default: the newest of the twelve months a\n"
    "                   run today would consider)\n"
    "  --totals         every euro of the month accounted for instead: the total\n"
    "                   of its bookings against the records, the invalid rows, the\n"
    "                   unmapped bookings and what was counted twice, in euros and\n"
    "                   in statistics units; the difference is 0,00\n"
    "  --json           one JSON document instead of the text (amounts in euros\n"
    "                   are numbers, null where a cell is missing; record values\n"
    "                   are the XML's texts)\n"
    "\n"
    "Nothing is written. Exit status: 0; 1 when KEY is found nowhere in the month,\n"
    "the month has no data or fails; 2 for a usage error.\n";

using tarvek::UsageError;

struct Options {
  bool help = false, version = false, json = false, totals = false;
  std::optional<tarvek::Period> month;
  std::vector<std::string> operands;  // KEY and FOLDER
};

Options parse(const std::vector<std::string>& args) {
  Options o;
  const tarvek::ScannedOptions scanned = tarvek::scan_options(
      args, {{"--json", ""}, {"--totals", ""}, {"--month", "YYYY-MM"}},
      [&](const std::string& operand) { o.operands.push_back(operand); });
  o.help = scanned.help;
  o.version = scanned.version;
  o.json = scanned.has("--json");
  o.totals = scanned.has("--totals");
  if (const std::optional<std::string> month = scanned.value("--month")) {
    o.month = tarvek::parse_period(*month).period;
    if (!o.month) throw UsageError{"--month '" + *month + "' is not YYYY-MM"};
  }
  if (o.help || o.version) return o;
  const std::size_t most = o.totals ? 1 : 2;
  if (!o.totals && o.operands.empty()) throw UsageError{"KEY is missing"};
  if (o.operands.size() > most) throw UsageError{"unexpected argument '" + o.operands[most] + "'"};
  for (std::size_t i = 0; i < o.operands.size(); ++i)
    if (o.operands[i].empty()) throw UsageError{!o.totals && i == 0 ? "KEY is empty" : "FOLDER is empty"};
  return o;
}

int run(const std::vector<std::string>& args) {
  const Options o = parse(args);
  if (o.help) {
    std::cout << kSynopsis << kDetails << std::flush;
    return 0;
  }
  if (o.version) {
    tarvek::answer_help_or_version("--version", "", std::cout);
    return 0;
  }
  tarvek::Period month;
  if (o.month) {
    month = *o.month;
  } else {
    const std::optional<std::tm> today = tarvek::today_of_environment();
    if (!today) throw UsageError{tarvek::bad_today()};
    month = tarvek::trailing_periods(*today).back();
  }
  const std::size_t folder_at = o.totals ? 0 : 1;
  const std::string folder =
      o.operands.size() > folder_at ? o.operands[folder_at] : tarvek::platform::current_folder();
  if (!tarvek::platform::is_folder(folder))
    throw tarvek::Error(tarvek::platform::shown_path(folder) + ": no such folder");

  tarvek::platform::tune_allocator();
  tarvek::TARVEK run(folder);
  std::string out;
  if (o.totals) {
    const tarvek::MonthTotals totals = tarvek::explain_totals(run, month);
    out = o.json ? tarvek::totals_json(totals) : tarvek::totals_text(totals);
  } else {
    const tarvek::Road road = tarvek::explain_key(run, month, o.operands.front());
    out = o.json ? tarvek::road_json(road) : tarvek::road_text(road);
  }
  std::cout << out << std::flush;
  if (!std::cout) throw tarvek::Error("cannot write to standard output");
  return 0;
}

}  // namespace

int main(int argc, char** argv) { return tarvek::main_with_options("tarvek-explain", kSynopsis, argc, argv, run); }
