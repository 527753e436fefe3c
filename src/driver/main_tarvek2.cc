// The shipped program: exports the working directory as one base folder.
#include <malloc.h>

#include <exception>
#include <filesystem>
#include <iostream>

#include "driver/tarvek.h"

int main() {
  // Months reuse the memory of the months before: freed blocks stay with the
  // process instead of going back to the system and faulting in again.
  mallopt(M_MMAP_THRESHOLD, 1 << 30);
  mallopt(M_TRIM_THRESHOLD, -1);
  try {
    tarvek::tarvek_export(std::filesystem::current_path().string());
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "tarvek2: " << e.what() << std::endl;
  } catch (...) {
    std::cerr << "tarvek2: unknown failure" << std::endl;
  }
  return 1;
}
