// The arguments every program answers alike: -h/--help shows the program's
// usage and --version the version, both on standard output with exit status
// 0; a program that takes no arguments reports any other as a usage error
// (exit status 2). All of it happens before anything is read or written.
#pragma once

#include <iosfwd>
#include <functional>
#include <optional>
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

// The base folder as the usage of the export programs describes it.
inline constexpr std::string_view kBaseFolderUsage =
    "Base folder:\n"
    "  data/Kontenrahmen_uebersetzt.csv  translation of the dealer's accounts to SKR51\n"
    "  data/GuV_Bilanz_Salden*.csv       account balances per bookkeeping period\n"
    "Outputs, per month:\n"
    "  Export/<year>/export_<year>-<month>.xml  the benchmark file (marks the month done)\n"
    "  Export/<year>/export_<year>-<month>.csv  its working table\n"
    "  Export/<year>/info/                      protocol log and diagnostic reports\n";

// True for -h, --help and --version.
bool is_help_or_version(std::string_view arg);

// Writes `usage` for -h/--help, or "tarvek <version>" for --version, to `out`;
// false (and writes nothing) for any other argument.
bool answer_help_or_version(std::string_view arg, std::string_view usage, std::ostream& out);

// The command line of a program that takes no arguments. nullopt when there
// are none: the program runs. Otherwise the exit status once answered: an
// argument that is not help or version is named on `err` in one line with a
// hint to --help (kUsageErrorStatus); else the first argument is answered (0).
std::optional<int> check_no_arguments(std::string_view program, std::string_view usage,
                                      const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The whole main of a program that takes no arguments: answers the command
// line `args` (those after the program's name) as check_no_arguments does, or
// else runs `body` and reports a failure as run_reporting_failure does.
// Returns the exit status.
int main_without_arguments(std::string_view program, std::string_view usage, const std::vector<std::string>& args,
                           const std::function<void()>& body);

}  // namespace tarvek
