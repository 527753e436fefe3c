// What the unattended runs did, at a glance: the state of every month of
// every base folder, with the figures of its files, as text, JSON or an HTML
// page. Reads only; writes nothing but the page asked for.
#include <ctime>
#include <exception>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "driver/command_line.h"
#include "driver/clock.h"
#include "driver/error_text.h"
#include "driver/status_html.h"
#include "driver/status_json.h"
#include "driver/status_scan.h"
#include "driver/status_text.h"
#include "output/atomic_file.h"
#include "table/error.h"
#include "table/table.h"

namespace {

constexpr std::string_view kSynopsis =
    "usage: tarvek-status [--json] [--html FILE] [FOLDER]\n"
    "       tarvek-status --help | --version\n";

constexpr std::string_view kDetails =
    "\n"
    "Shows for every base folder below FOLDER/quillor/Kunden (else FOLDER itself;\n"
    "default: the working directory) the state of each of the twelve months a run\n"
    "today would consider: exported, no data, incomplete (the run failed or was\n"
    "interrupted) or not run, with the records of its XML file, the dealer accounts\n"
    "and the total of its unmapped-account report and the rows of its invalid-rows\n"
    "file (\"-\" where the file is absent).\n"
    "\n"
    "  --json       print one JSON document instead of the text\n"
    "  --html FILE  also write a self-contained HTML page to FILE\n"
    "\n"
    "Exit status: 0 when no month is incomplete, 1 when one is (or on a failure),\n"
    "2 for a usage error.\n";

// A mistake in the command line: reported with the usage, exit status 2.
struct UsageError {
  std::string message;
};

// html and folder stay nullopt until given, which is how a repeat is noticed and how run() knows
// to fall back to the working directory.
struct Options {
  bool help = false, version = false, json = false;
  std::optional<std::string> html;
  std::optional<std::string> folder;
};

// Goes through the arguments left to right and throws UsageError at the first mistake. --help and
// --version are only noted here, so a bad argument beside them still ends as a usage error, as in
// "--help --foo".
Options parse(const std::vector<std::string>& args) {
  Options o;
  bool options_done = false;
  auto set_html = [&](const std::string& file) {
    if (o.html) throw UsageError{"--html given twice"};
    if (file.empty()) throw UsageError{"--html needs a FILE"};
    o.html = file;
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Only the first "--" ends the options; a second one falls through to the last branch and
    // becomes the FOLDER.
    if (!options_done && a == "--") {
      options_done = true;
    } else if (!options_done && (a == "--help" || a == "-h")) {
      o.help = true;
    } else if (!options_done && a == "--version") {
      o.version = true;
    } else if (!options_done && a == "--json") {
      if (o.json) throw UsageError{"--json given twice"};
      o.json = true;
    } else if (!options_done && a == "--html") {
      if (i + 1 >= args.size()) throw UsageError{"--html needs a FILE"};
      // Takes the next argument whatever it looks like: "--html --json" names a file "--json" and
      // does not switch to JSON.
      set_html(args[++i]);
    } else if (!options_done && a.rfind("--html=", 0) == 0) {
      // 7 is the length of "--html="; with nothing after it the rest is empty and set_html rejects
      // it.
      set_html(a.substr(7));
    } else if (!options_done && a.size() > 1 && a[0] == '-') {
      // A lone "-" is too short for this branch and is taken as the FOLDER.
      throw UsageError{"unknown option '" + a + "'"};
    } else {
      if (o.folder) throw UsageError{"more than one FOLDER given"};
      if (a.empty()) throw UsageError{"FOLDER is empty"};
      o.folder = a;
    }
  }
  return o;
}

// The day the overview describes.
std::tm today() {
  const std::optional<std::tm> day = tarvek::today_of_environment();
  // Reported like a mistake in the command line, with the synopsis and the usage status, before
  // anything is scanned.
  if (!day) throw UsageError{tarvek::bad_today()};
  return *day;
}

int run(const std::vector<std::string>& args) {
  const Options o = parse(args);
  if (o.help) {
    std::cout << kSynopsis << kDetails;
    return 0;
  }
  if (o.version) {
    tarvek::answer_help_or_version("--version", "", std::cout);
    return 0;
  }
  // Comes after --help and --version, so those two still answer when no day can be had.
  const std::tm now = today();
  const std::string folder = o.folder ? *o.folder : std::filesystem::current_path().string();

  const tarvek::StatusReport report = tarvek::scan_status(folder, now);
  // Written before anything is printed, so a failure here leaves standard output without a report.
  if (o.html) tarvek::write_file_atomically(*o.html, tarvek::status_html(report));
  std::cout << (o.json ? tarvek::status_json(report) : tarvek::status_text(report)) << std::flush;
  // The flush above brings a write error into the stream state in time for this check; otherwise
  // it could surface only at exit, after the status was chosen.
  if (!std::cout) throw tarvek::Error("cannot write to standard output");
  return tarvek::count_states(report).incomplete > 0 ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  return tarvek::run_reporting_failure("tarvek-status", [&] {
    // UsageError does not derive from std::exception. Catching it inside the callback gives it the
    // synopsis and its own status, while other exceptions pass on to run_reporting_failure.
    try {
      return run(args);
    } catch (const UsageError& e) {
      std::cerr << "tarvek-status: " << e.message << "\n" << kSynopsis << std::flush;
      return tarvek::kUsageErrorStatus;
    }
  });
}
