// The batch start: every customer folder below quillor/Kunden of the working
// directory, or the working directory itself when there is none.
#include <exception>
#include <filesystem>
#include <iostream>

#include "driver/allocator.h"
#include "driver/error_text.h"
#include "driver/tarvek.h"

int main() {
  tarvek::keep_freed_memory();
  try {
    tarvek::tarvek_main(std::filesystem::current_path().string(), std::cout);
    return 0;
  } catch (const std::exception& e) {
    std::cout.flush();
    std::cerr << "tarvek: " << tarvek::error_line(e.what()) << std::endl;
  } catch (...) {
    std::cerr << "tarvek: unknown failure" << std::endl;
  }
  return 1;
}
