/*
 * Gives the programs their common behaviour at the command line: the help and version answers, the
 * usage section on folders, the folder to run in, notices, and the turning of exceptions into an
 * exit status. The usage text takes its names from the constants of the folder layout, so it
 * follows a change there. Answers go to the stream the caller passes, while notices and failures
 * go to standard error. The notice function keeps a lock that its copies share; nothing else here
 * holds state between calls.
 */
#include "cli/command_line.h"

#include <algorithm>
#include <exception>
#include <iostream>
#include <memory>
#include <mutex>
#include <ostream>
#include <utility>

#include "cli/version.h"
#include "export/folder_layout.h"
#include "platform/folder.h"
#include "platform/process.h"
#include "table/error.h"
#include "table/error_text.h"

namespace tarvek {

namespace {

// Lines of a path and what it holds, the descriptions aligned after the
// longest path.
std::string layout_lines(const std::vector<std::pair<std::string, std::string_view>>& entries) {
  std::size_t width = 0;
  for (const auto& [path, what] : entries) width = std::max(width, path.size());
  std::string lines;
  // Each path is padded to the longest one plus two spaces: with a width of 20, a path of 14
  // characters is followed by 8 spaces.
  for (const auto& [path, what] : entries)
    lines += "  " + path + std::string(width - path.size() + 2, ' ') + std::string(what) + "\n";
  return lines;
}

}  // namespace

std::string base_folder_usage() {
  const std::string data = std::string(kDataFolder) + "/";
  const std::string year = std::string(kExportFolder) + "/<year>/";
  // A placeholder stands in for the month, so month_file_name yields the pattern of the file names
  // instead of one real name.
  const std::string month = "<year>-<month>";
  return "Base folder:\n" +
         layout_lines({{data + std::string(kTranslationFileName), "translation of the dealer's accounts to SKR51"},
                       {data + std::string(kBalanceFilePattern), "account balances per bookkeeping period"}}) +
         "Outputs, per month:\n" +
         layout_lines({{year + month_file_name(MonthFile::kXml, month), "the benchmark file (marks the month done)"},
                       {year + month_file_name(MonthFile::kCsvCopy, month), "its working table"},
                       {year + std::string(kInfoFolder) + "/", "protocol log and diagnostic reports"}});
}

// The system's switch may be empty. Without the check for that, an empty argument would equal it
// and count as a request for help.
bool is_help(std::string_view arg) {
  return arg == "-h" || arg == "--help" || (!platform::kSystemHelpSwitch.empty() && arg == platform::kSystemHelpSwitch);
}

bool is_help_or_version(std::string_view arg) { return is_help(arg) || arg == "--version"; }

bool answer_help_or_version(std::string_view arg, std::string_view usage, std::ostream& out) {
  if (arg == "--version") out << "tarvek " << kVersion << '\n';
  else if (is_help(arg)) out << usage;
  else return false;
  out.flush();
  return true;
}

std::string run_folder(const std::optional<std::string>& dir) {
  if (!dir) return platform::current_folder();
  std::string folder;
  // A true result of full_path means that it failed; is_folder is then not asked about a path that
  // was not worked out.
  if (platform::full_path(*dir, folder) || !platform::is_folder(folder))
    throw Error(platform::shown_path(*dir) + ": no such folder");
  return folder;
}

std::function<void(std::string_view text)> notice_on_standard_error(std::string_view program) {
  // The runs of several folders at once notice through copies of this one
  // function: they share the lock, so that no two lines mix.
  auto writing = std::make_shared<std::mutex>();
  // The lambda owns a copy of the program's name, since the view passed in may end before the last
  // notice.
  return [program = std::string(program), writing](std::string_view text) {
    // The line is put together before the lock is taken, so other threads wait only while it is
    // written.
    const std::string line = program + ": " + std::string(text) + "\n";
    const std::lock_guard<std::mutex> hold(*writing);
    std::cerr << line << std::flush;
  };
}

int run_reporting_failure(std::string_view program, const std::function<int()>& body) {
  try {
    return body();
  } catch (const std::exception& e) {
    // What the body printed so far goes out first, so the error line follows it when both streams
    // reach one terminal or log.
    std::cout.flush();
    std::cerr << program << ": " << error_line(e.what()) << std::endl;
  } catch (...) {
    std::cout.flush();
    std::cerr << program << ": unknown failure" << std::endl;
  }
  return 1;
}

}  // namespace tarvek
