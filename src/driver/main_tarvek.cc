// The batch start: every customer folder below quillor/Kunden of the working
// directory, or the working directory itself when there is none.
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "driver/allocator.h"
#include "driver/command_line.h"
#include "driver/error_text.h"
#include "driver/tarvek.h"

namespace {

constexpr std::string_view kUsage =
    "usage: tarvek [--help | --version]\n"
    "\n"
    "Exports every customer folder below quillor/Kunden of the working directory\n"
    "in turn, printing each folder's name first; without quillor/Kunden, exports\n"
    "the working directory itself. Each base folder gets, for each of the twelve\n"
    "months before the current one whose XML file is missing, the make's\n"
    "benchmark file, a CSV copy of its working table, a protocol log and three\n"
    "diagnostic reports.\n"
    "\n";

}  // namespace

int main(int argc, char** argv) {
  std::string usage = std::string(kUsage) + std::string(tarvek::kBaseFolderUsage);
  if (std::optional<int> status =
          tarvek::check_no_arguments("tarvek", usage, std::vector<std::string>(argv + 1, argv + argc), std::cout,
                                     std::cerr))
    return *status;
  tarvek::keep_freed_memory();
  return tarvek::run_reporting_failure("tarvek", [] {
    tarvek::tarvek_main(std::filesystem::current_path().string(), std::cout);
    return 0;
  });
}
