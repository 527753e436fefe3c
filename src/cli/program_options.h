// The command line of the programs that take options (tarvek-status,
// tarvek-explain, tarvek-convert): the options scanned in order, and a
// mistake reported with the program's synopsis, exit status 2, before
// anything is read or written.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace tarvek {

// A mistake in the command line.
struct UsageError {
  std::string message;
};

struct OptionRule {
  std::string_view name;        // "--html"
  std::string_view value_name;  // "a FILE": the option takes a value; empty: it is a flag
};

struct ScannedOptions {
  bool help = false, version = false;
  std::set<std::string, std::less<>> flags;                // the flags given
  std::map<std::string, std::string, std::less<>> values;  // the values given, by option

  bool has(std::string_view flag) const { return flags.count(flag) > 0; }
  std::optional<std::string> value(std::string_view option) const;
};

// Scans `args` in order: "--" ends the options; -h/--help (and /? on
// Windows) and --version are noted; a flag of `options` may stand once ("<name> given twice"); an
// option with a value takes it as "<name> VALUE" or "<name>=VALUE", once and
// not empty ("<name> needs <value_name>"); any other argument of two or more
// characters that starts with "-" is "unknown option '<arg>'"; every other
// argument is handed to `operand` in order, which may throw a UsageError of
// its own. Throws the first UsageError met.
ScannedOptions scan_options(const std::vector<std::string>& args, const std::vector<OptionRule>& options,
                            const std::function<void(const std::string&)>& operand);

// The main of such a program: `run` gets the arguments and returns the exit
// status. A UsageError it throws is printed as "<program>: <message>" and
// `synopsis` on standard error (exit status 2); any other failure as
// run_reporting_failure prints it.
int main_with_options(std::string_view program, std::string_view synopsis, int argc, char** argv,
                      const std::function<int(const std::vector<std::string>&)>& run);

}  // namespace tarvek
