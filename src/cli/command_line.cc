#include "cli/command_line.h"

#include <exception>
#include <iostream>
#include <ostream>

#include "cli/version.h"
#include "platform/process.h"
#include "table/error_text.h"

namespace tarvek {

bool is_help_or_version(std::string_view arg) { return arg == "-h" || arg == "--help" || arg == "--version"; }

bool answer_help_or_version(std::string_view arg, std::string_view usage, std::ostream& out) {
  if (arg == "--version") out << "tarvek " << kVersion << '\n';
  else if (arg == "-h" || arg == "--help") out << usage;
  else return false;
  out.flush();
  return true;
}

std::optional<int> check_no_arguments(std::string_view program, std::string_view usage,
                                      const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.empty()) return std::nullopt;
  // Any stray argument wins over --help: a mistyped line in a scheduled job
  // must show up as a failure, not pass as a help request.
  for (const std::string& arg : args)
    if (!is_help_or_version(arg)) {
      err << program << ": "
          << error_line("unknown argument '" + arg + "' (see " + std::string(program) + " --help)") << std::endl;
      return kUsageErrorStatus;
    }
  answer_help_or_version(args.front(), usage, out);
  return 0;
}

int main_without_arguments(std::string_view program, std::string_view usage, const std::vector<std::string>& args,
                           const std::function<void()>& body) {
  platform::plain_standard_streams();
  if (std::optional<int> status = check_no_arguments(program, usage, args, std::cout, std::cerr)) return *status;
  return run_reporting_failure(program, [&] {
    body();
    return 0;
  });
}

int run_reporting_failure(std::string_view program, const std::function<int()>& body) {
  try {
    return body();
  } catch (const std::exception& e) {
    std::cout.flush();
    std::cerr << program << ": " << error_line(e.what()) << std::endl;
  } catch (...) {
    std::cout.flush();
    std::cerr << program << ": unknown failure" << std::endl;
  }
  return 1;
}

}  // namespace tarvek
