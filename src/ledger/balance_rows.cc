#include "ledger/balance_rows.h"

#include <sys/stat.h>

#include <utility>

#include "ledger/balance_join.h"
#include "ledger/input_csv.h"
#include "table/error.h"
#include "table/names.h"

namespace tarvek {

namespace {

InputOptions balance_options(std::size_t reserve_bytes) {
  InputOptions options;
  options.reserve_bytes = reserve_bytes;
  options.text_columns = 2;
  // A file without its key columns would join as rows of no account and no
  // period, which drop out of every month without a word.
  options.required = {std::string(names::kDealerAccount), std::string(names::kBookkeepPeriod)};
  for (std::string_view name : kAmountColumns) options.always_double.emplace_back(name);
  return options;
}

Table join_pair(Table a, Table b) {
  std::vector<Table> pair;
  pair.push_back(std::move(a));
  pair.push_back(std::move(b));
  return join_balance_tables(std::move(pair));
}

}  // namespace

Table read_balance_file(const std::string& path, std::size_t reserve_bytes) {
  return read_input_csv(path, balance_options(reserve_bytes));
}

Table read_balance_rows(const std::string& data_dir, const std::vector<std::string>& paths,
                        std::vector<std::size_t>* rows_per_file) {
  if (paths.empty()) throw Error(data_dir + ": no balance file GuV_Bilanz_Salden*.csv: nothing to join");
  // The first file's columns get room for the rows of all files, and each
  // further file is joined on as soon as it is read: no column is copied
  // into a larger one, and only one file's own table is held at a time.
  // Joining one file after the other gives the same table as joining all
  // at once (the kind rules combine pairwise).
  std::size_t total_bytes = 0;
  for (const std::string& p : paths) {
    struct stat info {};
    if (::stat(p.c_str(), &info) == 0 && info.st_size > 0) total_bytes += static_cast<std::size_t>(info.st_size);
  }
  Table rows = read_balance_file(paths[0], total_bytes);
  if (rows_per_file) rows_per_file->push_back(rows.rows());
  for (std::size_t i = 1; i < paths.size(); ++i) {
    // A file with the same columns is read straight into the rows.
    const std::size_t before = rows.rows();
    if (append_input_csv(rows, paths[i], balance_options(0))) {
      if (rows_per_file) rows_per_file->push_back(rows.rows() - before);
      continue;
    }
    Table file = read_balance_file(paths[i]);
    if (rows_per_file) rows_per_file->push_back(file.rows());
    rows = join_pair(std::move(rows), std::move(file));
  }
  if (paths.size() == 1) {
    std::vector<Table> one;
    one.push_back(std::move(rows));
    rows = join_balance_tables(std::move(one));
  }
  return rows;
}

}  // namespace tarvek
