// The batch start: every customer folder below quillor/Kunden of the working
// directory, or the working directory itself when there is none.
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command_line.h"
#include "export/tarvek.h"
#include "platform/folder.h"
#include "platform/memory.h"
#include "platform/process.h"

namespace {

constexpr std::string_view kUsage =
    "usage: tarvek [-C DIR] [--keep-going] [--help | --version]\n"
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
    "                first failure ends the batch.\n"
    "\n";

constexpr std::string_view kKeepGoing = "--keep-going";

}  // namespace

int main(int argc, char** argv) {
  tarvek::platform::tune_allocator();
  const std::string usage = std::string(kUsage) + tarvek::base_folder_usage();
  const tarvek::KeepGoing report{std::cerr, "tarvek"};
  return tarvek::main_of_export("tarvek", usage, tarvek::platform::program_arguments(argc, argv),
                                {std::string(kKeepGoing)}, [&](const tarvek::ExportArguments& args) {
                                  const bool keep_going = args.flags.count(kKeepGoing) > 0;
                                  tarvek::tarvek_main(tarvek::run_folder(args), std::cout, tarvek::local_now,
                                                      keep_going ? &report : nullptr,
                                                      tarvek::notice_on_standard_error("tarvek"));
                                });
}
