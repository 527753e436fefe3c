// Micro benchmarks of the output writers on tables shaped like a big dealer
// group's month: the working-table copy (report_csv_text), the XML document
// (hbv_document) and the number text of amounts that carry the noise of
// summed cents. Run: build-release/output_bench (configure with -DTARVEK_BENCH=ON).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "output/hbv_xml.h"
#include "output/report_csv.h"
#include "table/number_text.h"

namespace tarvek {
namespace {

constexpr std::size_t kRows = 66000;

// An amount as the pivot leaves it: a few cent values summed in doubles, so
// some have two decimals and some the long tail of rounding noise.
double summed_cents(std::mt19937& rng) {
  double sum = 0.0;
  const int terms = 1 + static_cast<int>(rng() % 4);
  for (int i = 0; i < terms; ++i) sum += static_cast<double>(static_cast<int>(rng() % 2000000) - 1000000) / 100.0;
  return sum;
}

Column amount_column(const std::string& name, std::mt19937& rng, unsigned missing_per_mille) {
  Column c(name, ColumnKind::Double);
  for (std::size_t r = 0; r < kRows; ++r) {
    if (rng() % 1000 < missing_per_mille) c.push_missing();
    else c.push_double(summed_cents(rng));
  }
  return c;
}

Column text_column(const std::string& name, std::mt19937& rng, unsigned distinct, const char* format) {
  Column c(name, ColumnKind::Text);
  char text[64];
  for (std::size_t r = 0; r < kRows; ++r) {
    std::snprintf(text, sizeof text, format, static_cast<unsigned>(rng() % distinct));
    c.push_text(text);
  }
  return c;
}

Column flag_column(const std::string& name, std::mt19937& rng) {
  std::vector<std::uint8_t> flags(kRows);
  for (auto& f : flags) f = rng() % 10 == 0 ? 1 : 0;
  return Column::of_flags(name, std::move(flags));
}

// The amount columns of a late month: the opening balance, eleven periods
// and the year's total, with missing cells per mille as given.
void add_month_amounts(Table& t, std::mt19937& rng, unsigned opening_missing, unsigned period_missing) {
  t.add(amount_column("OpeningBalance", rng, opening_missing));
  for (int p = 1; p <= 11; ++p) {
    char name[16];
    std::snprintf(name, sizeof name, "Period%02d", p);
    t.add(amount_column(name, rng, period_missing));
  }
  t.add(amount_column("CumulatedYear", rng, 0));
}

// The working table of one late month: 13 amounts, key texts, the
// classification and some twenty flags.
Table working_table() {
  std::mt19937 rng(7);
  Table t;
  add_month_amounts(t, rng, 300, 150);
  t.add(text_column("Konto_Nr_SKR51", rng, 60000, "01-01-%07u-00-00"));
  t.add(text_column("Make", rng, 3, "0%u"));
  t.add(text_column("Site", rng, 12, "%02u"));
  t.add(text_column("Account", rng, 4000, "%04u"));
  t.add(text_column("Origin", rng, 40, "%02u"));
  t.add(text_column("SalesChannel", rng, 9, "%02u"));
  t.add(text_column("CostCarrier", rng, 70, "%02u"));
  t.add(text_column("Bilanz", rng, 2, "%u"));
  t.add(text_column("Kontoart", rng, 4, "%u"));
  t.add(text_column("Konto_1", rng, 10, "%u"));
  t.add(text_column("Marke_HBV", rng, 1, "1844"));
  for (int f = 0; f < 16; ++f) t.add(flag_column("Flag" + std::to_string(f), rng));
  t.add(text_column("CostAccountingString", rng, 60000, "%010u"));
  t.add(flag_column("IsNumeric", rng));
  return t;
}

void BM_ReportCsvWorkingTable(benchmark::State& state) {
  const Table t = working_table();
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string text = report_csv_text(t, false);
    bytes += text.size();
    benchmark::DoNotOptimize(text);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_ReportCsvWorkingTable)->Unit(benchmark::kMillisecond);

// The export records of one late month: the key texts, Decimals and the
// amounts by period.
Table record_table() {
  std::mt19937 rng(8);
  Table t;
  t.add(text_column("Account", rng, 4000, "%04u"));
  t.add(text_column("Make", rng, 3, "0%u"));
  t.add(text_column("Site", rng, 12, "%02u"));
  t.add(text_column("Origin", rng, 40, "%02u"));
  t.add(text_column("SalesChannel", rng, 9, "%02u"));
  t.add(text_column("CostCarrier", rng, 70, "%02u"));
  t.add(text_column("CostAccountingString", rng, 60000, "%010u"));
  t.add(Column::of_ints("Decimals", std::vector<std::int64_t>(kRows, 2)));
  add_month_amounts(t, rng, 0, 0);
  return t;
}

void BM_HbvDocument(benchmark::State& state) {
  const Table records = record_table();
  std::vector<std::string> elements = {"Account",     "Make",       "Site",   "Origin", "SalesChannel",
                                       "CostCarrier", "CostAccountingString", "Decimals", "OpeningBalance"};
  for (int p = 1; p <= 11; ++p) elements.push_back(records.columns[8 + static_cast<std::size_t>(p)].name);
  elements.emplace_back("CumulatedYear");
  const std::vector<MakeEntry> makes;
  const std::vector<SiteEntry> sites;
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string text = hbv_document({}, makes, sites, elements, records);
    bytes += text.size();
    benchmark::DoNotOptimize(text);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_HbvDocument)->Unit(benchmark::kMillisecond);

void BM_NumberTextSummedCents(benchmark::State& state) {
  std::mt19937 rng(9);
  std::vector<double> values(4096);
  for (double& v : values) v = summed_cents(rng);
  std::string out;
  for (auto _ : state) {
    out.clear();
    for (double v : values) append_number_text(out, v, ',');
    benchmark::DoNotOptimize(out);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * values.size()));
}
BENCHMARK(BM_NumberTextSummedCents);

}  // namespace
}  // namespace tarvek
