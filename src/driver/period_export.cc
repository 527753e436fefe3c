// The export of one month: one linear pipeline of named stages over in-memory
// tables. Each stage writes its protocol-log entries and files; a failure
// anywhere ends the run with the entries made so far in the log.
#include <algorithm>
#include <exception>
#include <future>

#include "driver/allocator.h"
#include "driver/tarvek.h"
#include "ledger/balance_rows.h"
#include "ledger/input_csv.h"
#include "ledger/translation.h"
#include "mapping/account_segments.h"
#include "mapping/account_translation.h"
#include "mapping/pivot.h"
#include "mapping/records.h"
#include "output/atomic_file.h"
#include "output/report_csv.h"
#include "table/control_characters.h"
#include "table/error.h"
#include "table/log_render.h"
#include "table/names.h"
#include "table/number_text.h"

namespace tarvek {

namespace {

// The protocol log shows tables of up to 500 rows whole, floats with two decimals.
const RenderSettings kLogRendering{500, 2};

// Make and site codes come from the translation file; a control character
// there cannot go into the XML document, and the error names that file.
void check_list_texts(const std::vector<MakeEntry>& makes, const std::vector<SiteEntry>& sites,
                      const std::string& path) {
  auto check = [&](const std::string& text, const char* column, const std::string& entry) {
    for (unsigned char c : text)
      if (forbidden_in_xml(c))
        throw Error(path + ": control character " + printable(std::string(1, static_cast<char>(c))) + " in " +
                    column + " of " + entry + ": it cannot be written to the XML document");
  };
  for (const MakeEntry& m : makes) {
    check(m.make, "Marke", "make " + m.make);
    check(m.make_code, "Marke_HBV", "make " + m.make);
  }
  for (const SiteEntry& s : sites) {
    check(s.make, "Marke", "make " + s.make + ", site " + s.site);
    check(s.site, "Standort", "make " + s.make + ", site " + s.site);
    check(s.site_code, "Standort_HBV", "make " + s.make + ", site " + s.site);
  }
}

}  // namespace

std::optional<std::string> TARVEK::export_period(const std::string& year, const std::string& month) {
  set_bookkeep_period(year, month);
  const TranslationInputs& translation = translation_inputs();
  const BalanceInputs& balances = balance_inputs();
  const FilterKeys keys = filter_keys(current_year, current_month, first_month_of_financial_year);
  const PeriodMap bk_filter = bookkeep_filter();
  std::optional<BookingSet> bookings = bookings_of_month(balances, keys, bk_filter);
  if (!bookings) return std::nullopt;
  const int periods = period_no(bk_filter, keys.to);

  // The reports and the CSV copy are staged as the stages make them and put
  // in place together, which waits on the disk once rather than once per
  // file; a stage that fails still leaves the files made before it.
  TranslatedMonth month_rows;
  Table records;
  try {
    month_rows = translate_month(std::move(*bookings), balances, translation);
    Table working = working_table(month_rows.rows);
    month_rows.rows = Table();  // the pivot holds what is needed of them
    classify_and_correct(working, month_rows.makes);
    records = validate_and_reduce(working);
    if (month_rows.unmapped) stage_report(unmapped_report(*month_rows.unmapped), account_ignored, true);
  } catch (...) {
    try {
      month_files_.put_in_place();
    } catch (const Error&) {  // the stage's own failure is the one to report
    }
    throw;
  }
  month_files_.put_in_place();
  // The XML file marks the month as done, so it is written last: a run that
  // stops before it leaves a month that the next run exports again whole.
  check_list_texts(month_rows.makes, month_rows.sites, account_translation);
  // Nor may it outlive a power loss that the files beside it do not: their
  // renames reach the disk before the XML file is renamed into place.
  const std::string year_dir = base_dir + "/Export/" + current_year;
  sync_folder(export_info_dir());
  sync_folder(year_dir);
  export_xml(records, bk_filter, periods, month_rows.makes, month_rows.sites);
  sync_folder(year_dir);
  return export_filename();
}

void TARVEK::stage_report(const Table& table, const std::string& path, bool write_label) {
  month_files_.stage(path, report_csv_text(table, write_label));
}

// Log entries 1 and 2 and the prepared table; read at the first month only.
const TranslationInputs& TARVEK::translation_inputs() {
  if (translation_) {
    log_.info(translation_->size_entry);
    log_.info(translation_->duplicates_entry);
    return *translation_;
  }
  const Table file = read_translation_file(account_translation);
  const std::string size_entry = size_text(file);
  log_.info(size_entry);
  std::string duplicates_entry = render_table(duplicate_report(file), kLogRendering);
  log_.info(duplicates_entry);
  Table translation = translation_table(file, account_translation);
  TranslationIndex index(translation);
  translation_.emplace(TranslationInputs{size_entry, std::move(duplicates_entry), std::move(translation),
                                         std::move(index)});
  dealers_.emplace(translation_->index);
  return *translation_;
}

const BalanceInputs& TARVEK::balance_inputs() {
  if (balances_) return *balances_;
  BalanceInputs inputs;
  {
    // Each file's own table is freed once it is joined; in the heap it would
    // leave a hole that the next, larger file does not fit into.
    const FreedMemoryReturned returned;
    static_cast<BalanceRows&>(inputs) = read_balance_rows_and_amounts(base_dir + "/data", account_bookings);
  }
  for (std::string_view name : names::kTranslatedColumns)
    if (inputs.rows.find(name)) inputs.clashing.push_back(name);
  balances_ = std::move(inputs);
  return *balances_;
}

// Log entries 3 and 4, then the no-data stop (entry 5) or entry 6.
std::optional<BookingSet> TARVEK::bookings_of_month(const BalanceInputs& balances, const FilterKeys& keys,
                                                    const PeriodMap& bk_filter) {
  // The balance files' other columns reach no output: only their count is
  // logged.
  std::vector<std::string_view> carried = {names::kDealerAccount, names::kBookkeepPeriod};
  carried.insert(carried.end(), balances.clashing.begin(), balances.clashing.end());
  BookingSet set = assemble_bookings(
      balances.rows, balances.amounts, keys, balances.origin,
      [&](double opening_balance) {
        log_.info("Gewinn/Verlustvortrag");
        log_.info(render_number(opening_balance));
      },
      carried);
  if (set.bookings.rows() == 0) {
    log_.error(kNoDataMessage);
    return std::nullopt;
  }
  add_period_column(set.bookings, bk_filter, set.source_rows, balances.origin);
  // The log counts every balance column, amount and period, carried or not.
  log_.info("df_bookings: " + size_text(set.bookings.rows(), balances.columns + 2));
  return set;
}

// Log entry 7; the bookings go when the stage ends, before the pivot, which
// is when a month needs most memory.
TranslatedMonth TARVEK::translate_month(BookingSet set, const BalanceInputs& balances,
                                        const TranslationInputs& translation) {
  std::vector<std::string_view> joined = {names::kAmount, names::kPeriod};
  joined.insert(joined.end(), balances.clashing.begin(), balances.clashing.end());
  TranslatedMonth month;
  // The bookings without translation are set aside first: the join takes
  // the bookings apart, so that the month's largest tables are not held at
  // once.
  month.unmapped = unmapped_bookings(set.bookings, *dealers_);
  set.source_rows = {};
  month.rows = join_translation(std::move(set.bookings), translation.translation, *dealers_, joined);
  log_.info("df_combined: " + size_text(month.rows.rows(), balances.columns + 2 + 5));
  normalise_codes(month.rows);
  month.makes = make_list(month.rows);
  month.sites = site_list(month.rows);
  return month;
}

// Log entries 8 to 12.
Table TARVEK::working_table(const Table& translated_rows) {
  PivotWithKeys pivot = pivot_with_keys(translated_rows, names::kSkrAccount, text_orders_, account_translation);
  Table working = std::move(pivot.table);
  log_.info("df_pivot: " + size_text(working));
  split_account_segments(working, pivot.keys, account_segments_, account_translation);
  log_.info(size_text(working));
  log_.info(render_names(working.names()));
  std::vector<std::size_t> first_five;
  for (std::size_t r = 0; r < std::min<std::size_t>(5, working.rows()); ++r) first_five.push_back(r);
  log_.info(render_table(working.take(first_five), kLogRendering, names::kPeriod));
  log_.info("df: " + size_text(working));
  return working;
}

// Log entries 13 to 15 and the debug report.
void TARVEK::classify_and_correct(Table& working, const std::vector<MakeEntry>& makes) {
  classify(working, patterns_);
  join_make_codes(working, makes);
  DebugSums sums = debug_sums(working);
  log_.info(render_table(sums.by_kind, kLogRendering));
  log_.info(render_table(sums.by_kind_and_first, kLogRendering));
  log_.info(render_table(sums.by_account, kLogRendering));
  stage_report(sums.by_account, debug_file, true);
  apply_rules(working, patterns_);
}

// The invalid-rows file, the working-table copy, log entry 16.
Table TARVEK::validate_and_reduce(Table& working) {
  validate_rows(working);
  // The CSV copy is the month's largest text: it is made on a second core
  // while this one works out the invalid rows and the records, which only
  // read the table as well. The files are staged in the same order as ever.
  const Table& table = working;
  std::future<std::string> copy_text =
      std::async(std::launch::async, [&table] { return report_csv_text(table, false); });
  stage_report(invalid_rows(working), account_invalid, false);
  std::exception_ptr records_failure;
  Table records;
  try {
    records = records_table(working);
  } catch (...) {
    records_failure = std::current_exception();
  }
  const std::string xml_path = export_filename();
  month_files_.stage(xml_path.substr(0, xml_path.size() - 4) + ".csv", copy_text.get());
  if (records_failure) std::rethrow_exception(records_failure);
  log_.info(size_text(records));
  return records;
}

}  // namespace tarvek
