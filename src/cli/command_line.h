// The arguments every program answers alike: -h/--help (and on Windows /?)
// shows the program's usage and --version the version, both on standard
// output with exit status 0; the export programs take -C DIR and their own
// flags besides, and report any other argument as a usage error (exit status
// 2). All of it happens before anything is read or written.
#pragma once

#include <iosfwd>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace tarvek {

// Runs a program's body and returns its exit status; a failure it throws is
// printed as the one line "<program>: <message>" on standard error (after
// standard output is flushed) and gives the status 1.
int run_reporting_failure(std::string_view program, const std::function<int()>& body);

// Exit status of a mistake in the command line.
inline constexpr int kUsageErrorStatus = 2;

// The base folder as the usage of the export programs describes it, with
// the names of the folder layout; never fails.
std::string base_folder_usage();

// True for -h, --help and the system's own help switch (/? on Windows).
bool is_help(std::string_view arg);
// True for those and --version.
bool is_help_or_version(std::string_view arg);

// Writes `usage` for -h/--help (or /? on Windows), or "tarvek <version>" for
// --version, to `out`; false (and writes nothing) for any other argument.
bool answer_help_or_version(std::string_view arg, std::string_view usage, std::ostream& out);

// The option that names the folder an export program runs in, as make -C and
// git -C do: without it, the working directory.
inline constexpr std::string_view kRunFolderOption = "-C";

// The command line of an export program (tarvek2, tarvek) once scanned.
struct ExportArguments {
  std::optional<std::string> run_folder;     // -C DIR as given
  std::set<std::string, std::less<>> flags;  // the program's own flags given
};

// Scans the command line of an export program into `got`: -C DIR (once, DIR
// not empty), the flags in `own_flags` (anywhere, as often as wanted), help
// and version. nullopt when the program is to run. Otherwise the exit status
// once answered: any other argument, or a -C without its DIR, is named on
// `err` in one line with a hint to --help (kUsageErrorStatus), even beside
// --help; else the first help or version argument is answered on `out` (0).
std::optional<int> check_export_arguments(std::string_view program, std::string_view usage,
                                          const std::vector<std::string>& args,
                                          const std::set<std::string, std::less<>>& own_flags, std::ostream& out,
                                          std::ostream& err, ExportArguments& got);

// The folder an export program runs in: the folder -C names, as a full path
// (from the working directory when relative), else the working directory.
// Throws Error "<DIR>: no such folder" when -C names no folder.
std::string run_folder(const ExportArguments& args);

// A notice of a run to its user, such as what it waits for: the line
// "<program>: <text>" on standard error.
std::function<void(std::string_view text)> notice_on_standard_error(std::string_view program);

// The whole main of an export program: answers the command line `args`
// (those after the program's name) as check_export_arguments does, or else
// runs `body` with what it scanned and reports a failure as
// run_reporting_failure does. Returns the exit status.
int main_of_export(std::string_view program, std::string_view usage, const std::vector<std::string>& args,
                   const std::set<std::string, std::less<>>& own_flags,
                   const std::function<void(const ExportArguments&)>& body);

}  // namespace tarvek
