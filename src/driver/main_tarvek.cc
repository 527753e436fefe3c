// The batch start: every customer folder below quillor/Kunden of the working
// directory, or the working directory itself when there is none.
#include <iostream>
#include <string>
#include <string_view>

#include "driver/command_line.h"
#include "driver/tarvek.h"
#include "platform/folder.h"
#include "platform/memory.h"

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
  tarvek::platform::tune_allocator();
  const std::string usage = std::string(kUsage) + std::string(tarvek::kBaseFolderUsage);
  return tarvek::main_without_arguments("tarvek", usage, argc, argv,
                                        [] { tarvek::tarvek_main(tarvek::platform::current_folder(), std::cout); });
}
