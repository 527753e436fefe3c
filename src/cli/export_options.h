// The command line of the export programs (tarvek2, tarvek): -h/--help (and
// on Windows /?) and --version, -C DIR (the folder to run in, as make -C and
// git -C take it), and each program's own options, scanned as the other
// programs scan theirs. A mistake is named in one line on standard error with a hint
// to --help (exit status 2), before anything is read or written.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/program_options.h"
#include "export/batch_options.h"

namespace tarvek {

// What a command line of an export program asks for. Options a program does
// not offer keep their defaults.
struct ExportCommand {
  std::optional<std::string> run_folder;  // -C DIR as given
  std::size_t threads = 0;  // threads that work months out; 0: the default
  std::size_t jobs = 1;
  bool keep_going = false;
  Shard shard;
};

// The options of tarvek2 (-C, --threads) or, for the batch start, of tarvek
// (-C, --threads, --jobs, --keep-going, --shard).
std::vector<OptionRule> export_options(bool batch_start);

// How the programs read their environment: the value of a variable, or
// nullopt when it is not set.
using Environment = std::function<std::optional<std::string>(std::string_view name)>;

// The options of `args` as `rules` allow them, their values checked; `env`
// answers for --shard slurm and --shard k8s. Help and version are noted in
// `scanned`. Throws UsageError naming the first mistake.
ExportCommand scan_export_command(const std::vector<std::string>& args, const std::vector<OptionRule>& rules,
                                  const Environment& env, ScannedOptions& scanned);

// The main of an export program: answers the command line `args` (those
// after the program's name), else runs `body` with what it asks for and
// reports a failure in one line (exit status 1). Returns the exit status.
int main_of_export_program(std::string_view program, std::string_view usage, const std::vector<std::string>& args,
                           const std::vector<OptionRule>& rules,
                           const std::function<void(const ExportCommand&)>& body);

// The threads a run works its months out on: `asked`, or by default one per
// core the process may use (platform/tuning.h).
std::size_t month_threads(std::size_t asked);

}  // namespace tarvek
