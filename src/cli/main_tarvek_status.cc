// What the unattended runs did, at a glance: the state of every month of
// every base folder, with the figures of its files, as text, JSON or an HTML
// page. Reads only; writes nothing but the page asked for.
#include <ctime>
#include <exception>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command_line.h"
#include "cli/program_options.h"
#include "export/clock.h"
#include "output/atomic_file.h"
#include "platform/folder.h"
#include "status/status_html.h"
#include "status/status_json.h"
#include "status/status_scan.h"
#include "status/status_text.h"
#include "table/error.h"
#include "table/error_text.h"
#include "table/table.h"

namespace {

// Kept apart from the details because main_with_options prints this part alone after a usage
// error, while --help prints both.
constexpr std::string_view kSynopsis =
    "usage: tarvek-status [--json] [--html FILE] [FOLDER]\n"
    "       tarvek-status --help | --version\n";

constexpr std::string_view kDetails =
    "\n"
    "Shows for every base folder below FOLDER/quillor/Kunden (else FOLDER itself;\n"
    "default: the working directory) the state of each of the twelve months a run\n"
    "today would consider: exported, no data, incomplete (the run failed or was\n"
    "interrupted) or not run, with the records of its XML file, the dealer accounts\n"
    "of its unmapped-account report and their amounts in euros and apart in\n"
    "statistics units, and the rows of its invalid-rows file but the pivot's total\n"
    "row (\"-\" where the file is absent): the figures tarvek-explain --totals gives.\n"
    "\n"
    "  --json       print one JSON document instead of the text\n"
    "  --html FILE  also write a self-contained HTML page to FILE\n"
    "\n"
    "Exit status: 0 when no month is incomplete, 1 when one is (or on a failure),\n"
    "2 for a usage error.\n";

using tarvek::UsageError;

// What the command line asks for. An unset folder means the working directory, which run fills in
// later, and an unset html means that no page is written.
struct Options {
  bool help = false, version = false, json = false;
  std::optional<std::string> html;
  std::optional<std::string> folder;
};

// Hands the two option rules to scan_options and keeps the single operand as the folder. Each
// mistake leaves as a UsageError, which main_with_options turns into exit status 2.
Options parse(const std::vector<std::string>& args) {
  Options o;
  const tarvek::ScannedOptions scanned =
      tarvek::scan_options(args, {{"--json", ""}, {"--html", "a FILE"}}, [&](const std::string& folder) {
        // Tested before the empty check, so a second operand is reported as one too many whatever
        // its text.
        if (o.folder) throw UsageError{"more than one FOLDER given"};
        if (folder.empty()) throw UsageError{"FOLDER is empty"};
        o.folder = folder;
      });
  o.help = scanned.help;
  o.version = scanned.version;
  o.json = scanned.has("--json");
  // Never an empty path when set: scan_options refuses both "--html=" and an empty argument after
  // --html.
  o.html = scanned.value("--html");
  return o;
}

// The day the overview describes.
std::tm today() {
  // A day that cannot be had counts as a usage error, so the program ends with status 2 before a
  // folder is scanned.
  const std::optional<std::tm> day = tarvek::today_of_environment();
  if (!day) throw UsageError{tarvek::bad_today()};
  return *day;
}

int run(const std::vector<std::string>& args) {
  const Options o = parse(args);
  // Help and version are answered before today() is called, so they work even when the day is
  // refused. Mistakes in the arguments still come first, since parse has already run.
  if (o.help) {
    std::cout << kSynopsis << kDetails;
    return 0;
  }
  if (o.version) {
    tarvek::answer_help_or_version("--version", "", std::cout);
    return 0;
  }
  const std::tm now = today();
  const std::string folder = o.folder ? *o.folder : tarvek::platform::current_folder();

  // One scan feeds the page, the printed text and the exit status, so the three agree even if
  // files change meanwhile.
  const tarvek::StatusReport report = tarvek::scan_status(folder, now);
  // Written before anything is printed: if the page cannot be written, the exception leaves
  // standard output empty.
  if (o.html) tarvek::write_file_atomically(*o.html, tarvek::status_html(report));
  // The flush belongs to the check that follows. Without it a full disk or closed pipe could show
  // only at exit, after a status of success was chosen.
  std::cout << (o.json ? tarvek::status_json(report) : tarvek::status_text(report)) << std::flush;
  if (!std::cout) throw tarvek::Error("cannot write to standard output");
  // The count itself is not returned, because an exit status commonly keeps eight bits and 256
  // incomplete months would then read as 0.
  return tarvek::count_states(report).incomplete > 0 ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  // No tune_allocator(): the buffer of each file the overview reads would be mapped afresh.
  return tarvek::main_with_options("tarvek-status", kSynopsis, argc, argv, run);
}
