// The shipped program: exports the working directory as one base folder.
#include <exception>
#include <filesystem>
#include <iostream>

#include "driver/allocator.h"
#include "driver/error_text.h"
#include "driver/tarvek.h"

int main() {
  tarvek::keep_freed_memory();
  try {
    tarvek::tarvek_export(std::filesystem::current_path().string());
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "tarvek2: " << tarvek::error_line(e.what()) << std::endl;
  } catch (...) {
    std::cerr << "tarvek2: unknown failure" << std::endl;
  }
  return 1;
}
