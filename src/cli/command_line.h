// The arguments every program answers alike: -h/--help (and on Windows /?)
// shows the program's usage and --version the version, both on standard
// output with exit status 0, before anything is read or written; a failure
// is one line on standard error.
#pragma once

#include <iosfwd>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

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

// The folder an export program runs in: the folder `dir` that -C names, as
// a full path (from the working directory when relative), else the working
// directory.
// Throws Error "<DIR>: no such folder" when -C names no folder.
std::string run_folder(const std::optional<std::string>& dir);

// A notice of a run to its user, such as what it waits for: the line
// "<program>: <text>" on standard error, whole even when runs of several
// folders notice at once.
std::function<void(std::string_view text)> notice_on_standard_error(std::string_view program);

}  // namespace tarvek
