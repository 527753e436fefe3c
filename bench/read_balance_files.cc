// Reads the balance files of the base folder in the working directory into
// the balance rows and their amounts, as one run does once, and reports the
// time and bytes.
#include <chrono>
#include <filesystem>
#include <iostream>

#include "export/folder_layout.h"
#include "ledger/balance_rows.h"
#include "platform/memory.h"

int main() {
  tarvek::platform::tune_allocator();
  try {
    const std::string base = std::filesystem::current_path().string();
    std::vector<std::string> paths = tarvek::list_balance_files(tarvek::data_dir(base));
    std::uintmax_t bytes = 0;
    for (const std::string& p : paths) bytes += std::filesystem::file_size(p);
    auto start = std::chrono::steady_clock::now();
    const tarvek::BalanceRows balance = tarvek::read_balance_rows_and_amounts("data", paths);
    const tarvek::Table& rows = balance.rows;
    double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::cout << "balance rows: " << rows.rows() << " rows, " << balance.columns << " columns from " << paths.size()
              << " files, " << bytes << " bytes\n"
              << "reader: " << secs << " s, " << (static_cast<double>(bytes) / 1e6 / secs) << " MB/s\n";
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "tarvek_read_bench: " << e.what() << std::endl;
    return 1;
  }
}
