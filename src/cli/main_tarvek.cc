// The batch start: every customer folder below quillor/Kunden of the working
// directory, or the working directory itself when there is none.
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

// The text ends with an empty line because main appends the section on the base folder directly
// after it.
constexpr std::string_view kUsage =
    "usage: tarvek [-C DIR] [--keep-going] [--jobs N] [--threads N]\n"
    "              [--shard K/N | --shard slurm | --shard k8s] [--help | --version]\n"
    "\n"
    "Exports every customer folder below quillor/Kunden of the working directory\n"
    "in turn, printing each folder's name first; without quillor/Kunden, exports\n"
    "the working directory itself. Each base folder gets, for each of the twelve\n"
    "months before the current one whose XML file is missing, the make's\n"
    "benchmark file, a CSV copy of its working table, a protocol log and three\n"
    "diagnostic reports.\n"
    "\n"
    "  -C DIR        runs in the folder DIR instead of the working directory\n"
    "  --keep-going  a customer folder that fails is reported (its name and the\n"
    "                error) and the next one exported; at the end one line names\n"
    "                the folders that failed (exit status 1). Without it the\n"
    "                first failure ends the batch: no folder starts after it.\n"
    "  --jobs N      exports up to N customer folders at once (default 1); the\n"
    "                names are still printed in the batch's order, each as its\n"
    "                folder starts.\n"
    "  --threads N   works months out on N threads in all, shared by the folders\n"
    "                in progress (default: one per core the process may use).\n"
    "  --shard K/N   exports only share K (0 to N-1) of the customer folders, so\n"
    "                that N runs, on one machine or many, export each folder once;\n"
    "                a folder's share follows from its name. 'slurm' takes K and N\n"
    "                from SLURM_ARRAY_TASK_ID and SLURM_ARRAY_TASK_COUNT, 'k8s'\n"
    "                from JOB_COMPLETION_INDEX and TARVEK_SHARD_COUNT. Without\n"
    "                quillor/Kunden the working directory is share 0's.\n"
    "\n";

}  // namespace

// Wires the batch together: main_of_export_program handles the arguments and failures, and the
// lambda runs only for a valid command line that asks for neither help nor version.
int main(int argc, char** argv) {
  tarvek::platform::tune_allocator();
  const std::string usage = std::string(kUsage) + tarvek::base_folder_usage();
  // The value true adds --jobs, --keep-going and --shard to the accepted options. Those names must
  // agree with the usage text above, which is written by hand.
  return tarvek::main_of_export_program(
      "tarvek", usage, tarvek::platform::program_arguments(argc, argv), tarvek::export_options(true),
      [](const tarvek::ExportCommand& command) {
        // Resolved before the pool is made, so a wrong -C ends the program before the pool and the
        // batch are set up.
        const std::string folder = tarvek::run_folder(command.run_folder);
        // Made whether or not it is wanted; the batch learns of it through the pointer set below.
        const tarvek::KeepGoing report{std::cerr, "tarvek"};
        // One pool serves the whole batch. With --jobs 4 --threads 8 the four folders share 8
        // threads instead of having 8 apiece.
        tarvek::ThreadPool pool(tarvek::month_threads(command.threads));
        tarvek::BatchOptions options;
        // A null pointer selects the mode in which the first failure ends the batch. The pointers
        // to report and pool refer to locals of this lambda, so both must outlive the call of
        // tarvek_main.
        options.keep_going = command.keep_going ? &report : nullptr;
        options.jobs = command.jobs;
        options.shard = command.shard;
        options.pool = &pool;
        // Notices go to standard error and the folder names to standard output, so a caller can
        // redirect the names without mixing in the notices.
        options.notice = tarvek::notice_on_standard_error("tarvek");
        // The clock is handed over as a function, not as a time read here, which leaves the moment
        // of asking to the export.
        tarvek::tarvek_main(folder, std::cout, tarvek::local_now, options);
      });
}
