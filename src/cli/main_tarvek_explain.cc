// Why the benchmark shows a figure: the road of one account through a month
// from the balance rows to the XML record, worked out by the export's own
// stages, or the month's reconciliation. Reads only; writes nothing.
#include <algorithm>
#include <ctime>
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
#include "explain/explain_unmapped.h"
#include "export/clock.h"
#include "export/trailing_periods.h"
#include "ledger/period.h"
#include "platform/folder.h"
#include "platform/memory.h"
#include "table/error.h"
#include "table/error_text.h"

namespace {

// Also passed to main_with_options on its own, so it must make sense without the details that
// --help adds.
constexpr std::string_view kSynopsis =
    "usage: tarvek-explain [--json] [--month YYYY-MM] [--as dealer|skr51|record] KEY [FOLDER]\n"
    "       tarvek-explain [--json] [--month YYYY-MM] --totals [FOLDER]\n"
    "       tarvek-explain [--json] [--draft FILE] --unmapped [FOLDER]\n"
    "       tarvek-explain --help | --version\n";

constexpr std::string_view kDetails =
    "\n"
    "Works one month of the base folder FOLDER (default: the working directory)\n"
    "out in memory with the export's own stages and shows the road of KEY through\n"
    "it: the balance rows of the month (file, line, period key, the amounts as the\n"
    "file wrote them, and why a row made no booking), the bookings made from them,\n"
    "the translation rows they found, the working rows they reached with the rules\n"
    "that changed their segments, the validation, and the records with every SKR51\n"
    "account that sums into them. A line before the road says what the month's XML\n"
    "file on disk holds when it holds other values or records the month no longer\n"
    "makes, or does not exist.\n"
    "\n"
    "KEY is a dealer account as the balance files write it (its statistics\n"
    "bookings, with _STK, included), an SKR51 account, or the\n"
    "CostAccountingString of records (then the road starts at the records); a\n"
    "KEY that names several of them gets each view.\n"
    "\n"
    "  --month YYYY-MM  the month (default: the newest of the twelve months a\n"
    "                   run today would consider); any month can be worked out\n"
    "  --as KIND        only the view of KEY as a dealer account (dealer), an\n"
    "                   SKR51 account (skr51) or a CostAccountingString (record)\n"
    "  --totals         every euro of the month accounted for instead: the total\n"
    "                   of its bookings against the records, the invalid rows, the\n"
    "                   unmapped bookings and what was counted twice, in euros and\n"
    "                   in statistics units; the difference is 0,00\n"
    "  --unmapped       every dealer account without translation over the twelve\n"
    "                   months a run considers: its amounts per month, in euros\n"
    "                   and units, and its balance rows, largest amount first\n"
    "  --draft FILE     with --unmapped: also write those accounts to FILE as rows\n"
    "                   of the translation file (its header, Latin-1, ';'), their\n"
    "                   SKR51 and make/site columns empty, and a last column\n"
    "                   Hinweis naming the nearest translated dealer account\n"
    "  --json           one JSON document instead of the text (amounts in euros\n"
    "                   are numbers with at most two decimals, the values the text\n"
    "                   shows; record values are the XML's texts)\n"
    "\n"
    "Nothing is written but the draft, never into the data folder. Exit status: 0;\n"
    "1 when KEY is found nowhere in the month (the line says where the folder knows\n"
    "it), the month has no data or fails; 2 for a usage error.\n";

using tarvek::UsageError;

// The command line after parsing. Once check_operands has passed, at most one of totals and
// unmapped is set, draft implies unmapped, and without either of the two there is at least one
// operand, the KEY.
struct Options {
  bool help = false, version = false, json = false, totals = false, unmapped = false;
  std::optional<tarvek::Period> month;
  std::optional<tarvek::KeyKind> as;
  std::optional<std::string> draft;
  // Kept in the order given. Which position is the folder depends on the mode: the second with a
  // KEY, the first with --totals or --unmapped.
  std::vector<std::string> operands;  // KEY and FOLDER
};

// Without --as the result is nullopt, which leaves the view open; an unknown word is refused
// instead of being treated as no choice.
std::optional<tarvek::KeyKind> kind_of_option(const std::optional<std::string>& as) {
  if (!as) return std::nullopt;
  if (*as == "dealer") return tarvek::KeyKind::kDealerAccount;
  if (*as == "skr51") return tarvek::KeyKind::kSkrAccount;
  if (*as == "record") return tarvek::KeyKind::kRecord;
  throw UsageError{"--as '" + *as + "' is not dealer, skr51 or record"};
}

// The operands: KEY and FOLDER, or FOLDER alone for --totals and --unmapped.
void check_operands(const Options& o) {
  const bool keyless = o.totals || o.unmapped;
  // Conflicts between options are named before the operands are counted, because the number
  // allowed depends on which mode holds.
  if (o.totals && o.unmapped) throw UsageError{"--totals and --unmapped are two questions: ask one"};
  if (o.draft && !o.unmapped) throw UsageError{"--draft goes with --unmapped"};
  if (keyless && o.as) throw UsageError{"--as goes with a KEY"};
  if (o.unmapped && o.month) throw UsageError{"--unmapped covers the twelve months a run considers: no --month"};
  if (!keyless && o.operands.empty()) throw UsageError{"KEY is missing"};
  // The first operand too many sits at index `most`: for KEY FOLDER X, most is 2 and operands[2]
  // is X, which the message names.
  const std::size_t most = keyless ? 1 : 2;
  if (o.operands.size() > most) throw UsageError{"unexpected argument '" + o.operands[most] + "'"};
  // An empty operand often comes from an unset shell variable. It is refused here, so that it is
  // not looked up as a key or a folder.
  for (std::size_t i = 0; i < o.operands.size(); ++i)
    if (o.operands[i].empty()) throw UsageError{!keyless && i == 0 ? "KEY is empty" : "FOLDER is empty"};
  // A KEY given with --totals would be read as the folder.
  if (keyless && !o.operands.empty() && !tarvek::platform::is_folder(o.operands.front()))
    throw UsageError{"'" + o.operands.front() + "' is no folder; " + (o.totals ? "--totals" : "--unmapped") +
                     " takes no KEY, only FOLDER"};
}

// Scans first and interprets afterwards: the operands are gathered by the callback during the
// scan, and the rules between options are checked at the end, so the order of the arguments does
// not matter.
Options parse(const std::vector<std::string>& args) {
  Options o;
  const tarvek::ScannedOptions scanned = tarvek::scan_options(
      args,
      {{"--json", ""}, {"--totals", ""}, {"--unmapped", ""}, {"--month", "YYYY-MM"}, {"--as", "a KIND"},
       {"--draft", "a FILE"}},
      [&](const std::string& operand) { o.operands.push_back(operand); });
  o.help = scanned.help;
  o.version = scanned.version;
  o.json = scanned.has("--json");
  o.totals = scanned.has("--totals");
  o.unmapped = scanned.has("--unmapped");
  o.draft = scanned.value("--draft");
  o.as = kind_of_option(scanned.value("--as"));
  if (const std::optional<std::string> month = scanned.value("--month")) {
    // A parsed period without a value covers a wrong shape and a wrong month alike; both get the
    // same message here.
    o.month = tarvek::parse_period(*month).period;
    if (!o.month) throw UsageError{"--month '" + *month + "' is not YYYY-MM"};
  }
  // Skipped for help and version, which would otherwise fail for want of a KEY.
  if (!o.help && !o.version) check_operands(o);
  return o;
}

// The twelve months a run today would consider, oldest first.
std::vector<tarvek::Period> months_of_runs() {
  const std::optional<std::tm> today = tarvek::today_of_environment();
  // A current day that cannot be worked out is treated as a usage error, with the text that
  // bad_today gives.
  if (!today) throw UsageError{tarvek::bad_today()};
  return tarvek::trailing_periods(*today);
}

// The answer to KEY or --totals about one month.
std::string month_answer(const Options& o, tarvek::TARVEK& run) {
  // Worked out even when --month is given, because the view of a KEY also needs to know whether
  // that month is among the twelve.
  const std::vector<tarvek::Period> twelve = months_of_runs();
  // The list is oldest first, so back() is the newest month and serves as the default.
  const tarvek::Period month = o.month ? *o.month : twelve.back();
  if (o.totals) {
    const tarvek::MonthTotals totals = tarvek::explain_totals(run, month);
    return o.json ? tarvek::totals_json(totals) : tarvek::totals_text(totals);
  }
  tarvek::ExplainAsk ask;
  ask.as = o.as;
  // True when the month is one a run today would consider. A month given with --month may lie
  // outside, and the explanation is told so.
  ask.month_of_runs = std::find(twelve.begin(), twelve.end(), month) != twelve.end();
  // front() is there to take: check_operands refuses a command line without KEY unless --totals or
  // --unmapped is given. One KEY may give several views, hence the vector.
  const std::vector<tarvek::Road> views = tarvek::explain_key(run, month, o.operands.front(), ask);
  return o.json ? tarvek::views_json(views) : tarvek::views_text(views);
}

// The answer to --unmapped, and the draft written when asked for.
std::string unmapped_answer(const Options& o, tarvek::TARVEK& run) {
  // The whole span of twelve months is asked for at once, which is why --month is refused together
  // with --unmapped.
  const tarvek::UnmappedList list = tarvek::unmapped_accounts(run, months_of_runs());
  // The draft is written before the answer is put into text, from the same list, so both name the
  // same accounts. If writing throws, no answer is printed.
  if (o.draft) tarvek::write_draft(run, list, *o.draft);
  return o.json ? tarvek::unmapped_json(list) : tarvek::unmapped_text(list);
}

// Parses, settles the folder, works the answer out as one string and prints it last.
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
  const bool keyless = o.totals || o.unmapped;
  // With a KEY the folder is operand 1, otherwise operand 0. For the single operand 4711, 1 > 1 is
  // false and the working directory is used; for --totals DIR, 1 > 0 holds and DIR is taken.
  const std::size_t folder_at = keyless ? 0 : 1;
  const std::string folder =
      o.operands.size() > folder_at ? o.operands[folder_at] : tarvek::platform::current_folder();
  // check_operands looked at the folder only in the modes without a KEY. This check covers the
  // folder after a KEY too, and throws an Error rather than a UsageError, as the command line
  // itself was well formed.
  if (!tarvek::platform::is_folder(folder))
    throw tarvek::Error(tarvek::platform::shown_path(folder) + ": no such folder");

  // Set before the run object is made and the month is loaded; help and version have returned by
  // now and do without it.
  tarvek::platform::tune_allocator();
  tarvek::TARVEK run(folder);
  // The full text exists before the first byte is printed, so a failure on the way leaves standard
  // output empty instead of holding half a JSON document.
  const std::string out = o.unmapped ? unmapped_answer(o, run) : month_answer(o, run);
  std::cout << out << std::flush;
  // The flush above pushes the text out, so a full disk or a closed output shows in the stream's
  // state here. Without this test the program would return 0 for an answer that was cut short.
  if (!std::cout) throw tarvek::Error("cannot write to standard output");
  return 0;
}

}  // namespace

// run handles help and version itself, so that --help can print the details as well as the
// synopsis passed here.
int main(int argc, char** argv) { return tarvek::main_with_options("tarvek-explain", kSynopsis, argc, argv, run); }
