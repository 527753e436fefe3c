/*
 * Turns the arguments of an export program into an ExportCommand and runs the program's body with
 * it. The option rules are made first and passed back in for scanning, so what a program offers
 * and what is accepted come from one list. Mistakes in the arguments end with the usage status
 * before the body starts; failures inside the body pass through run_reporting_failure. The
 * environment is reached through a function, so the scan itself does not depend on the process.
 */
#include "cli/export_options.h"

#include <cstdlib>
#include <iostream>

#include "cli/command_line.h"
#include "cli/shard_option.h"
#include "platform/cores.h"
#include "platform/process.h"
#include "platform/tuning.h"
#include "table/error_text.h"

namespace tarvek {

namespace {

// More threads or folders at once than this are surely a mistake.
constexpr std::size_t kMostThreads = 1024;

// The process's environment; the variables asked for hold digits only.
std::optional<std::string> process_environment(std::string_view name) {
  // getenv needs a terminated string, which a string_view does not promise, hence the copy. A
  // variable set to nothing gives an empty string, not nullopt.
  const char* value = std::getenv(std::string(name).c_str());
  return value == nullptr ? std::nullopt : std::optional<std::string>(value);
}

}  // namespace

std::vector<OptionRule> export_options(bool batch_start) {
  std::vector<OptionRule> rules = {{kRunFolderOption, "a DIR"}, {"--threads", "a number of threads"}};
  if (batch_start) {
    rules.push_back({"--jobs", "a number of folders"});
    rules.push_back({"--keep-going", ""});
    rules.push_back({"--shard", "K/N, slurm or k8s"});
  }
  return rules;
}

ExportCommand scan_export_command(const std::vector<std::string>& args, const std::vector<OptionRule>& rules,
                                  const Environment& env, ScannedOptions& scanned) {
  // These programs take no operands, so the first one found ends the scan as a usage error.
  scanned = scan_options(args, rules, [](const std::string& operand) {
    throw UsageError{"unknown argument '" + operand + "'"};
  });
  ExportCommand out;
  out.run_folder = scanned.value(kRunFolderOption);
  // Without the option, threads stays 0, which month_threads later reads as a request for the
  // default.
  if (std::optional<std::string> v = scanned.value("--threads")) out.threads = parse_count("--threads", *v, kMostThreads);
  // The default also applies where --jobs is not among the rules, as for tarvek2.
  if (std::optional<std::string> v = scanned.value("--jobs")) out.jobs = parse_count("--jobs", *v, kMostThreads);
  else out.jobs = kDefaultJobs;
  out.keep_going = scanned.has("--keep-going");
  if (std::optional<std::string> v = scanned.value("--shard")) out.shard = parse_shard(*v, env);
  return out;
}

int main_of_export_program(std::string_view program, std::string_view usage, const std::vector<std::string>& args,
                           const std::vector<OptionRule>& rules,
                           const std::function<void(const ExportCommand&)>& body) {
  const platform::StandardStreams streams;
  // Declared outside the try block because help and version are looked up here after the scan has
  // returned.
  ScannedOptions scanned;
  ExportCommand command;
  try {
    command = scan_export_command(args, rules, process_environment, scanned);
  } catch (const UsageError& e) {
    std::cerr << program << ": " << error_line(e.message + " (see " + std::string(program) + " --help)")
              << std::endl;
    return kUsageErrorStatus;
  }
  if (scanned.help || scanned.version) {
    // Help wins over --version, as in the other programs; an option's value
    // that reads like either is no request for them.
    answer_help_or_version(scanned.help ? "--help" : "--version", usage, std::cout);
    return 0;
  }
  // A body reports failure only by throwing; returning normally means status 0.
  return run_reporting_failure(program, [&] {
    body(command);
    return 0;
  });
}

std::size_t month_threads(std::size_t asked) {
  return asked > 0 ? asked : platform::usable_cores() * kThreadsPerUsableCore;
}

}  // namespace tarvek
