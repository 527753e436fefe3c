// Micro benchmarks of the hot spots: the reader, the number text, the pivot
// and the rule table. Run: build-release/micro_bench (configure with -DTARVEK_BENCH=ON).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>

#include "ledger/balance_rows.h"
#include "mapping/account_segments.h"
#include "mapping/pivot.h"
#include "mapping/rules.h"
#include "table/number_text.h"

namespace tarvek {
namespace {

// Builds a balance file in memory, one header and `rows` data lines, so that the reader can be
// timed on text of a chosen size.
std::string balance_file_text(std::size_t rows) {
  // The fixed seed repeats the same sequence in every run, so timings of two builds compare the
  // same input.
  std::mt19937 rng(1);
  // The header is Latin-1: \xE4 is the single byte of the a-umlaut, and the escape ends there
  // because n is no hex digit.
  std::string out = "Konto_Nr_H\xE4ndler;Bookkeep Period;Debit Amount;Credit Amount;Debit Quantity;Credit Quantity\r\n";
  for (std::size_t r = 0; r < rows; ++r) {
    char line[160];
    int account = 1000 + static_cast<int>(rng() % 4000);
    int cents = static_cast<int>(rng() % 10000000);
    // Amounts carry a decimal comma and are made from whole cents: cents = 1234567 gives the debit
    // 12345,67 and the credit -4115,67 (1234567 / 300 = 4115, the same two decimals).
    std::snprintf(line, sizeof line, "01-01-%04d-11-01-00;2026%02d;%d,%02d;-%d,%02d;%d;0\r\n", account,
                  1 + static_cast<int>(r % 12), cents / 100, cents % 100, cents / 300, cents % 100,
                  static_cast<int>(rng() % 3));
    out += line;
  }
  return out;
}

void BM_ReadBalanceFile(benchmark::State& state) {
  const std::string text = balance_file_text(static_cast<std::size_t>(state.range(0)));
  const std::string path = (std::filesystem::temp_directory_path() / "tarvek_micro_bench.csv").string();
  // The stream is a temporary that closes at the end of this statement, so the whole text is in
  // the file before the first read.
  std::ofstream(path, std::ios::binary) << text;
  for (auto _ : state) benchmark::DoNotOptimize(read_balance_file(path));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  std::filesystem::remove(path);
}
BENCHMARK(BM_ReadBalanceFile)->Arg(200000);

void BM_NumberText(benchmark::State& state) {
  std::mt19937 rng(2);
  std::vector<double> values(4096);
  // The cast to int comes before the subtraction because rng() is unsigned and would wrap below
  // zero. The values run from -100000.00 to 99999.99.
  for (double& v : values) v = static_cast<double>(static_cast<int>(rng() % 20000000) - 10000000) / 100.0;
  for (auto _ : state)
    for (double v : values) benchmark::DoNotOptimize(number_text(v, ','));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * values.size()));
}
BENCHMARK(BM_NumberText);

Table translated_rows(std::size_t rows) {
  std::mt19937 rng(3);
  Column account("Konto_Nr_SKR51", ColumnKind::Text), period("period", ColumnKind::Text),
      amount("amount", ColumnKind::Double);
  char text[64];
  for (std::size_t r = 0; r < rows; ++r) {
    // The three random parts allow 2 * 5000 * 4 = 40000 different keys, for example
    // 01-02-4711-31-01-00, so a million rows meet the same key many times and the pivot has rows
    // to gather.
    std::snprintf(text, sizeof text, "01-0%d-%04d-%02d-01-00", 1 + static_cast<int>(rng() % 2),
                  4000 + static_cast<int>(rng() % 5000), static_cast<int>(rng() % 4) * 10 + 11);  // a few thousand accounts, as in a dealer chart
    account.push_text(text);
    std::snprintf(text, sizeof text, "Period%02d", 1 + static_cast<int>(r % 12));
    period.push_text(text);
    amount.push_double(static_cast<double>(rng() % 100000) / 100.0);
  }
  Table t;
  t.add(std::move(account));
  t.add(std::move(period));
  t.add(std::move(amount));
  return t;
}

void BM_Pivot(benchmark::State& state) {
  // Built before the loop, so making the rows is not part of the measured time.
  Table rows = translated_rows(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(pivot_periods(rows, "Konto_Nr_SKR51"));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * rows.rows()));
}
BENCHMARK(BM_Pivot)->Arg(1000000);

void BM_ClassifyAndRules(benchmark::State& state) {
  // The pivot and the segment split are done once, outside the timed loop; their cost does not
  // show in this figure.
  Table working = pivot_periods(translated_rows(200000), "Konto_Nr_SKR51");
  split_account_segments(working);
  const RulePatterns patterns;
  for (auto _ : state) {
    // The stages below change the table in place, so each iteration starts from a fresh copy. The
    // time of that copy is included in the result.
    Table t = working;
    classify(t, patterns);
    join_make_codes(t, {{"01", "1844"}});
    apply_rules(t, patterns);
    benchmark::DoNotOptimize(t);
  }
  // The items are the pivoted rows, not the 200000 rows that went into the pivot.
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * working.rows()));
}
BENCHMARK(BM_ClassifyAndRules);

}  // namespace
}  // namespace tarvek
