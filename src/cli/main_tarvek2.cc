// The shipped program: exports the working directory as one base folder.
#include <iostream>
#include <string>
#include <string_view>

#include "cli/command_line.h"
#include "cli/export_options.h"
#include "export/tarvek.h"
#include "export/thread_pool.h"
#include "platform/folder.h"
#include "platform/memory.h"
#include "platform/process.h"

namespace {

// Ends with an empty line that separates it from the base folder section appended in main. The
// options named here must match those of export_options(false).
constexpr std::string_view kUsage =
    "usage: tarvek2 [-C DIR] [--threads N] [--help | --version]\n"
    "\n"
    "Exports the working directory as one base folder: for each of the twelve\n"
    "months before the current one whose XML file is missing, writes the make's\n"
    "benchmark file, a CSV copy of its working table, a protocol log and three\n"
    "diagnostic reports. Months already done are left as they are.\n"
    "\n"
    "  -C DIR       exports the folder DIR instead of the working directory\n"
    "  --threads N  works months out on N threads (default: one per core the\n"
    "               process may use); the files are written in the same order\n"
    "               and with the same bytes whatever N is.\n"
    "\n";

}  // namespace

// Unlike the batch start, this runs one base folder and does not look for customer folders, so it
// needs neither jobs nor shards.
int main(int argc, char** argv) {
  tarvek::platform::tune_allocator();
  const std::string usage = std::string(kUsage) + tarvek::base_folder_usage();
  // The value false leaves -C and --threads as the program's own options; --jobs or --shard is not
  // in the rules here.
  return tarvek::main_of_export_program("tarvek2", usage, tarvek::platform::program_arguments(argc, argv),
                                        tarvek::export_options(false), [](const tarvek::ExportCommand& command) {
                                          // A -C that names no folder throws here, before the pool
                                          // is made, and becomes one error line with status 1.
                                          const std::string folder = tarvek::run_folder(command.run_folder);
                                          // The pool is a local that lives until tarvek_export has
                                          // returned, since the export works through a pointer to
                                          // it.
                                          tarvek::ThreadPool pool(tarvek::month_threads(command.threads));
                                          tarvek::tarvek_export(folder, tarvek::local_now, &pool,
                                                                tarvek::notice_on_standard_error("tarvek2"));
                                        });
}
