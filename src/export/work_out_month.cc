// The export of one month worked out: one linear pipeline of named stages
// over in-memory tables. Each stage records its protocol-log entries and
// files in the month's plan; a failure anywhere is recorded where it
// happened, and the plan's writes end there.
#include <algorithm>
#include <exception>
#include <future>
#include <memory>
#include <utility>

#include "export/folder_layout.h"
#include "export/tarvek.h"
#include "ledger/balance_rows.h"
#include "ledger/input_csv.h"
#include "ledger/translation.h"
#include "mapping/account_segments.h"
#include "mapping/account_translation.h"
#include "mapping/pivot.h"
#include "mapping/records.h"
#include "output/hbv_fields.h"
#include "output/report_csv.h"
#include "platform/folder.h"
#include "platform/memory.h"
#include "table/error.h"
#include "table/log_render.h"
#include "table/names.h"
#include "table/number_text.h"

namespace tarvek {

namespace {

// The protocol log shows tables of up to 500 rows whole, floats with two decimals.
const RenderSettings kLogRendering{500, 2};

}  // namespace

MonthPlan TARVEK::work_out_month(const Period& period, MonthTrace* trace) {
  return work_out_month(period, *lanes_[0], trace);
}

MonthPlan TARVEK::work_out_month(const Period& period, MonthLane& lane, MonthTrace* trace) {
  MonthPlan plan;
  plan.period = period;
  plan.files = period_files(base_dir, period);
  plan.steps.emplace_back(std::in_place_type<OpenLog>);
  // A failure anywhere is recorded, and thrown when the writes reach it.
  try {
    // At the first month the balance files are read while the translation
    // file is; the translation file's error, if any, is still the one thrown.
    std::future<const BalanceInputs*> reading;
    if (!balances_) reading = std::async(std::launch::async, [this] { return &balance_inputs(); });
    const TranslationInputs& translation = translation_inputs(plan);
    const BalanceInputs& balances = reading.valid() ? *reading.get() : balance_inputs();
    if (lane.balance_rows == nullptr) equip(lane, balances, translation);
    const FilterKeys keys = filter_keys(period, first_month_of_financial_year);
    const PeriodMap bk_filter = bookkeep_filter(period, first_month_of_financial_year);
    if (trace != nullptr) {
      trace->balances = &balances;
      trace->translation = &translation;
      trace->translation_file = account_translation;
    }
    std::optional<BookingSet> bookings = bookings_of_month(plan, lane, balances, keys, bk_filter);
    if (!bookings) return plan;
    const int periods = period_no(bk_filter, keys.to);
    if (trace != nullptr) trace->bookings = *bookings;

    TranslatedMonth month_rows = translate_month(plan, lane, std::move(*bookings), balances, translation);
    Table working = working_table(plan, lane, month_rows, trace);
    month_rows.bookings = Table();  // the pivot holds what is needed of them
    if (trace != nullptr) {
      trace->join = std::move(month_rows.order);
      trace->unmapped = month_rows.unmapped;
    }
    month_rows.order.reset();
    classify_and_correct(plan, working, month_rows.makes, trace);
    validate_and_reduce(plan, std::move(working));
    if (month_rows.unmapped)
      plan.stage(plan.files.ignored, StagedFile::Content::kText,
                 report_csv_text(unmapped_report(*month_rows.unmapped), true));

    std::vector<std::string> columns;
    for (const PeriodEntry& e : bk_filter) columns.push_back(e.column);
    plan.document = MonthDocument{std::move(month_rows.makes), std::move(month_rows.sites),
                                  record_elements(columns, periods), first_month_of_financial_year,
                                  account_translation};
  } catch (...) {
    plan.failure = std::current_exception();
  }
  return plan;
}

// Log entries 1 and 2 and the prepared table; read at the first month only.
const TranslationInputs& TARVEK::translation_inputs(MonthPlan& out) {
  if (translation_) {
    out.log_info(translation_->size_entry);
    out.log_info(translation_->duplicates_entry);
    return *translation_;
  }
  const Table file = read_translation_file(account_translation);
  const std::string size_entry = size_text(file);
  out.log_info(size_entry);
  std::string duplicates_entry = render_table(duplicate_report(file), kLogRendering);
  out.log_info(duplicates_entry);
  std::vector<std::size_t> file_rows;
  Table translation = translation_table(file, account_translation, &file_rows);
  TranslationIndex index(translation);
  Table lists;
  for (std::string_view name : {names::kMake, names::kMakeCode, names::kSite, names::kSiteCode})
    lists.add(translation.at(name));
  normalise_codes(lists);
  translation_.emplace(TranslationInputs{size_entry, std::move(duplicates_entry), std::move(translation),
                                         std::move(file_rows), std::move(index), std::move(lists)});
  return *translation_;
}

const BalanceInputs& TARVEK::balance_inputs() {
  if (balances_) return *balances_;
  if (account_bookings.empty())
    throw Error(platform::shown_path(data_dir(base_dir)) + ": no balance file " + std::string(kBalanceFilePattern) + ": nothing to join");
  BalanceInputs inputs;
  {
    const platform::InputReading reading(total_file_bytes(account_bookings));
    static_cast<BalanceRows&>(inputs) = read_balance_rows_and_amounts(data_dir(base_dir), account_bookings);
  }
  for (std::string_view name : names::kTranslatedColumns)
    if (inputs.rows.find(name)) inputs.clashing.push_back(name);
  balances_ = std::move(inputs);
  return *balances_;
}

void TARVEK::equip(MonthLane& lane, const BalanceInputs& balances, const TranslationInputs& translation) {
  lane.dealers.emplace(translation.index);
  const Column& skr_accounts = translation.translation.at(names::kSkrAccount);
  if (!lane.own_copies) {
    lane.balance_rows = &balances.rows;
    lane.skr_accounts = &skr_accounts;
    return;
  }
  lane.balance_rows_copy.emplace(balances.rows);
  lane.balance_rows_copy->copy_text_pools();
  lane.skr_accounts_copy.emplace(skr_accounts);
  if (skr_accounts.kind() == ColumnKind::Text && skr_accounts.pool())
    lane.skr_accounts_copy->replace_pool(skr_accounts.pool()->copy());
  lane.balance_rows = &*lane.balance_rows_copy;
  lane.skr_accounts = &*lane.skr_accounts_copy;
}

// Log entries 3 and 4, then the no-data stop (entry 5) or entry 6.
std::optional<BookingSet> TARVEK::bookings_of_month(MonthPlan& out, MonthLane& lane, const BalanceInputs& balances,
                                                    const FilterKeys& keys, const PeriodMap& bk_filter) {
  // The balance files' other columns reach no output: only their count is
  // logged.
  const std::vector<std::string_view> carried = {names::kDealerAccount, names::kBookkeepPeriod};
  MonthOpening opening = month_opening(*lane.balance_rows, balances.amounts, keys, balances.origin);
  // Logged before the rest of the bookings is built, which may still fail.
  out.log_info("Gewinn/Verlustvortrag");
  out.log_info(render_number(opening.balance));
  BookingSet set = assemble_bookings(*lane.balance_rows, balances.amounts, keys, balances.origin, std::move(opening),
                                     carried, &lane.statistics_spellings);
  if (set.bookings.rows() == 0) {
    out.log_error(std::string(kNoDataMessage));
    return std::nullopt;
  }
  add_period_column(set.bookings, bk_filter, set.source_rows, balances.origin);
  // The log counts every balance column, amount and period, carried or not.
  out.log_info("df_bookings: " + size_text(set.bookings.rows(), balances.columns + 2));
  return set;
}

// Log entry 7. The join is an order of booking and translation rows, not a
// table: the pivot sums straight from the bookings.
TranslatedMonth TARVEK::translate_month(MonthPlan& out, MonthLane& lane, BookingSet set,
                                        const BalanceInputs& balances, const TranslationInputs& translation) {
  TranslatedMonth month;
  set.source_rows = {};
  month.order.emplace(set.bookings.at(names::kDealerAccount, "bookings"), *lane.dealers);
  month.unmapped = unmapped_bookings(set.bookings, *month.order);
  out.log_info("df_combined: " + size_text(month.order->rows(), balances.columns + 2 + 5));
  fail_on_hidden_translated_column(balances.clashing);
  const Table joined_lists = translation.lists.take(month.order->translation_rows());
  month.makes = make_list(joined_lists);
  month.sites = site_list(joined_lists);
  for (std::string_view name : {names::kPeriod, names::kAmount})
    month.bookings.add(std::move(set.bookings.at(name)));
  return month;
}

// Log entries 8 to 12.
Table TARVEK::working_table(MonthPlan& out, MonthLane& lane, const TranslatedMonth& month, MonthTrace* trace) {
  PivotWithKeys pivot = pivot_joined(*month.order, *lane.skr_accounts, month.bookings.at(names::kPeriod),
                                     month.bookings.at(names::kAmount), lane.text_orders, account_translation);
  Table working = std::move(pivot.table);
  out.log_info("df_pivot: " + size_text(working));
  split_account_segments(working, pivot.keys, lane.account_segments, account_translation);
  if (trace != nullptr) {
    trace->pivot_keys = std::move(pivot.keys);
    trace->split_makes = working.at(names::kMake);
  }
  out.log_info(size_text(working));
  out.log_info(render_names(working.names()));
  std::vector<std::size_t> first_five;
  for (std::size_t r = 0; r < std::min<std::size_t>(5, working.rows()); ++r) first_five.push_back(r);
  out.log_info(render_table(working.take(first_five), kLogRendering, names::kPeriod));
  out.log_info("df: " + size_text(working));
  return working;
}

// Log entries 13 to 15 and the debug report.
void TARVEK::classify_and_correct(MonthPlan& out, Table& working, const std::vector<MakeEntry>& makes,
                                  MonthTrace* trace) {
  classify(working, patterns_);
  join_make_codes(working, makes);
  RuleTrace* rule_trace = nullptr;
  if (trace != nullptr) {
    trace->before_rules = working;
    trace->rules.watched = watched_rows(*trace, working);
    rule_trace = &trace->rules;
  }
  DebugSums sums = debug_sums(working);
  out.log_info(render_table(sums.by_kind, kLogRendering));
  out.log_info(render_table(sums.by_kind_and_first, kLogRendering));
  out.log_info(render_table(sums.by_account, kLogRendering));
  out.stage(out.files.debug, StagedFile::Content::kText, report_csv_text(sums.by_account, true));
  apply_rules(working, patterns_, rule_trace);
}

// The invalid-rows file, the working-table copy, log entry 16. The records,
// the invalid rows and the texts of both files are worked out as the month
// is written, on the thread that writes it, from pools of their own.
void TARVEK::validate_and_reduce(MonthPlan& out, Table working) {
  validate_rows(working);
  working.copy_text_pools();
  out.working = std::make_shared<const Table>(std::move(working));
  out.stage(out.files.invalid, StagedFile::Content::kInvalidRows);
  out.stage(out.files.csv_copy, StagedFile::Content::kWorkingCopy);
  out.steps.emplace_back(std::in_place_type<ReduceRecords>);
}

}  // namespace tarvek
