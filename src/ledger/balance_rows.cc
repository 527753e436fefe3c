#include "ledger/balance_rows.h"

#include <algorithm>
#include <deque>
#include <future>
#include <utility>

#include "ledger/balance_join.h"
#include "ledger/input_csv.h"
#include "platform/file.h"
#include "platform/folder.h"
#include "platform/tuning.h"
#include "table/error.h"
#include "table/names.h"

namespace tarvek {

namespace {

InputOptions balance_options(std::size_t reserve_bytes, bool (*builds)(std::string_view)) {
  InputOptions options;
  options.builds = builds;
  options.reserve_bytes = reserve_bytes;
  options.text_columns = 2;
  // A file without its key columns would join as rows of no account and no
  // period, which drop out of every month without a word.
  options.required = {std::string(names::kDealerAccount), std::string(names::kBookkeepPeriod)};
  for (std::string_view name : kAmountColumns) options.always_double.emplace_back(name);
  return options;
}

// Columns named like a translated column are kept: the join with the
// translation meets the clash.
bool reaches_an_output(std::string_view name) {
  if (name == names::kDealerAccount || name == names::kBookkeepPeriod) return true;
  return std::find(std::begin(names::kTranslatedColumns), std::end(names::kTranslatedColumns), name) !=
         std::end(names::kTranslatedColumns);
}

// What a run builds of a balance file: the columns that reach an output and
// the amounts taken from it.
bool built_for_a_run(std::string_view name) { return reaches_an_output(name) || is_amount_column(name); }

Table join_pair(Table a, Table b) {
  std::vector<Table> pair;
  pair.push_back(std::move(a));
  pair.push_back(std::move(b));
  return join_balance_tables(std::move(pair));
}

}  // namespace

Table read_balance_file(const std::string& path, std::size_t reserve_bytes, bool (*builds)(std::string_view name),
                        std::vector<std::string>* names) {
  return read_input_csv(path, balance_options(reserve_bytes, builds), names);
}

std::size_t total_file_bytes(const std::vector<std::string>& paths) {
  std::size_t total = 0;
  for (const std::string& p : paths) total += platform::file_size_or_zero(p);
  return total;
}

Table read_balance_rows(const std::string& data_dir, const std::vector<std::string>& paths,
                        std::vector<std::size_t>* rows_per_file, const TakeFromFile& take,
                        bool (*builds)(std::string_view name)) {
  if (paths.empty()) throw Error(platform::shown_path(data_dir) + ": no balance file to join");
  // The first file's columns get room for the rows of all files, and each
  // further file is joined on as soon as it is read: only one file's own
  // table is held at a time. Joining one file after the other gives the
  // same table as joining all at once (the kind rules combine pairwise).
  const std::size_t total_bytes = total_file_bytes(paths);
  // Files are read a few at a time (each holding its own table until it is
  // joined), each on a core of its own, while this thread joins them in
  // order: the first failing file in order is the one whose error is
  // thrown, as when they are read one by one.
  struct FileRead {
    Table table;
    std::vector<std::string> names;
  };
  std::deque<std::future<FileRead>> reading;
  std::size_t next = 0;
  auto read_next = [&] {
    const std::size_t i = next++;
    reading.push_back(std::async(std::launch::async, [&paths, i, total_bytes, builds] {
      FileRead read;
      read.table = read_balance_file(paths[i], i == 0 ? total_bytes : 0, builds, &read.names);
      return read;
    }));
  };
  while (next < paths.size() && next < kFilesReadAtATime) read_next();
  Table rows;
  std::size_t first_row = 0;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    FileRead read = reading.front().get();
    reading.pop_front();
    if (next < paths.size()) read_next();
    Table& file = read.table;
    const std::size_t file_rows = file.rows();
    if (rows_per_file) rows_per_file->push_back(file_rows);
    if (take) take(file, read.names, first_row, paths[i]);
    first_row += file_rows;
    if (i == 0) {
      std::vector<Table> one;
      one.push_back(std::move(file));
      rows = join_balance_tables(std::move(one));
    } else {
      rows = join_pair(std::move(rows), std::move(file));
    }
  }
  return rows;
}

BalanceRows read_balance_rows_and_amounts(const std::string& data_dir, const std::vector<std::string>& paths) {
  BalanceRows out;
  std::vector<std::string> all_names;  // of all files, for the count
  const std::size_t total_bytes = total_file_bytes(paths);
  // Room for the amounts of all rows before any file is read: room that
  // grows leaves the old room unused, and room taken after a file's table
  // keeps that table's room from the next file.
  if (!paths.empty() && total_bytes > 0)
    out.amounts.reserve(estimate_rows(paths[0], total_bytes) * kAmountRoomPercent / 100);
  // The columns that reach no output are read past, not built: only their
  // names are counted. A column of booking texts would cost more than all
  // the amounts.
  auto take = [&](Table& file, const std::vector<std::string>& names, std::size_t first_row, const std::string& path) {
    out.origin.paths.push_back(path);
    out.origin.first_rows.push_back(first_row);
    for (const std::string& name : names)
      if (std::find(all_names.begin(), all_names.end(), name) == all_names.end()) all_names.push_back(name);
    // What is left once the amounts are taken out reaches an output.
    out.amounts.take_from_file(file, first_row, out.origin);
  };
  out.rows = read_balance_rows(data_dir, paths, nullptr, take, built_for_a_run);
  out.columns = all_names.size();
  return out;
}

}  // namespace tarvek
