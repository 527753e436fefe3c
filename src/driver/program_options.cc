/*
 * Sorts a command line into flags, options with values and operands by the caller's option list,
 * and wraps a program's body so that usage errors print a message and the synopsis. Operands go to
 * the callback as they are met, in order. Mistakes are thrown as UsageError, which
 * main_with_options catches when the scan happens inside run.
 */
#include "driver/program_options.h"

#include <algorithm>
#include <iostream>

#include "driver/command_line.h"
#include "driver/error_text.h"

namespace tarvek {

std::optional<std::string> ScannedOptions::value(std::string_view option) const {
  const auto it = values.find(option);
  return it == values.end() ? std::nullopt : std::optional<std::string>(it->second);
}

ScannedOptions scan_options(const std::vector<std::string>& args, const std::vector<OptionSpec>& options,
                            const std::function<void(const std::string&)>& operand) {
  ScannedOptions out;
  bool options_done = false;
  auto set_value = [&](const OptionSpec& spec, const std::string& value) {
    if (out.values.count(spec.name) > 0) throw UsageError{std::string(spec.name) + " given twice"};
    if (value.empty()) throw UsageError{std::string(spec.name) + " needs " + std::string(spec.value_name)};
    out.values.emplace(spec.name, value);
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Empty arguments and a lone "-" are operands too, as is everything after the first "--".
    if (options_done || a.size() < 2 || a[0] != '-') {
      operand(a);
      continue;
    }
    if (a == "--") {
      options_done = true;
      continue;
    }
    if (a == "--help" || a == "-h") {
      out.help = true;
      continue;
    }
    if (a == "--version") {
      out.version = true;
      continue;
    }
    const auto spec = std::find_if(options.begin(), options.end(), [&](const OptionSpec& s) {
      // The "=" form matches only options that take a value, so a flag written as "--flag=x" ends
      // as an unknown option.
      return a == s.name || (!s.value_name.empty() && a.rfind(std::string(s.name) + "=", 0) == 0);
    });
    if (spec == options.end()) throw UsageError{"unknown option '" + a + "'"};
    if (spec->value_name.empty()) {
      if (!out.flags.emplace(a).second) throw UsageError{a + " given twice"};
    } else if (a == spec->name) {
      if (i + 1 >= args.size()) throw UsageError{a + " needs " + std::string(spec->value_name)};
      // The next argument is the value even if it starts with "-".
      set_value(*spec, args[++i]);
    } else {
      // The 1 skips the "=": for "--out=x" the name has 5 characters, so the value starts at
      // position 6.
      set_value(*spec, a.substr(spec->name.size() + 1));
    }
  }
  return out;
}

int main_with_options(std::string_view program, std::string_view synopsis, int argc, char** argv,
                      const std::function<int(const std::vector<std::string>&)>& run) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  return run_reporting_failure(program, [&] {
    try {
      return run(args);
    } catch (const UsageError& e) {
      std::cerr << program << ": " << e.message << "\n" << synopsis << std::flush;
      return kUsageErrorStatus;
    }
  });
}

}  // namespace tarvek
