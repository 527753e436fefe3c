/*
 * Sorts a program's arguments into flags, values and operands by a table of rules, and wraps the
 * program's body so that mistakes and failures become exit statuses. scan_options reports a
 * mistake by throwing UsageError, and main_with_options catches it around the body. Scanning
 * therefore has to happen inside the body handed to main_with_options.
 */
#include "cli/program_options.h"

#include <algorithm>
#include <iostream>

#include "cli/command_line.h"
#include "platform/process.h"
#include "table/error_text.h"

namespace tarvek {

std::optional<std::string> ScannedOptions::value(std::string_view option) const {
  const auto it = values.find(option);
  return it == values.end() ? std::nullopt : std::optional<std::string>(it->second);
}

ScannedOptions scan_options(const std::vector<std::string>& args, const std::vector<OptionRule>& options,
                            const std::function<void(const std::string&)>& operand) {
  ScannedOptions out;
  bool options_done = false;
  // Shared by both spellings of an option with a value, so "--html a --html=b" is caught as given
  // twice.
  auto set_value = [&](const OptionRule& rule, const std::string& value) {
    if (out.values.count(rule.name) > 0) throw UsageError{std::string(rule.name) + " given twice"};
    if (value.empty()) throw UsageError{std::string(rule.name) + " needs " + std::string(rule.value_name)};
    out.values.emplace(rule.name, value);
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // A lone "-" and an empty argument are operands, not options. is_help is asked here too, so
    // that a help spelling without a dash does not end up as an operand.
    if (options_done || a.size() < 2 || (a[0] != '-' && !is_help(a))) {
      operand(a);
      continue;
    }
    if (a == "--") {
      options_done = true;
      continue;
    }
    if (is_help(a)) {
      out.help = true;
      continue;
    }
    if (a == "--version") {
      out.version = true;
      continue;
    }
    const auto rule = std::find_if(options.begin(), options.end(), [&](const OptionRule& s) {
      // The "=" is part of the compared prefix, so "--htmlx" does not match --html. A flag takes
      // no "=" form: "--json=1" is an unknown option.
      return a == s.name || (!s.value_name.empty() && a.rfind(std::string(s.name) + "=", 0) == 0);
    });
    if (rule == options.end()) throw UsageError{"unknown option '" + a + "'"};
    if (rule->value_name.empty()) {
      if (!out.flags.emplace(a).second) throw UsageError{a + " given twice"};
    } else if (a == rule->name) {
      if (i + 1 >= args.size()) throw UsageError{a + " needs " + std::string(rule->value_name)};
      // The next argument is the value whatever it looks like, so "--html --json" names a file
      // "--json" and sets no flag.
      set_value(*rule, args[++i]);
    } else {
      // Skips the name and the first "=" only: "--html=a=b" gives "a=b".
      set_value(*rule, a.substr(rule->name.size() + 1));
    }
  }
  return out;
}

int main_with_options(std::string_view program, std::string_view synopsis, int argc, char** argv,
                      const std::function<int(const std::vector<std::string>&)>& run) {
  // Declared outside the body so that it also outlives the error lines printed below.
  const platform::StandardStreams streams;
  const std::vector<std::string> args = platform::program_arguments(argc, argv);
  return run_reporting_failure(program, [&] {
    // UsageError does not derive from std::exception. Left to run_reporting_failure, it would be
    // printed as an unknown failure with status 1, without its message or the synopsis.
    try {
      return run(args);
    } catch (const UsageError& e) {
      std::cerr << program << ": " << e.message << "\n" << synopsis << std::flush;
      return kUsageErrorStatus;
    }
  });
}

}  // namespace tarvek
