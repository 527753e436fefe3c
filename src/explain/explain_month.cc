#include "explain/explain_month.h"

#include <exception>
#include <unordered_map>

#include "mapping/records.h"
#include "table/error.h"
#include "table/names.h"

namespace tarvek {

namespace {

// The seven key texts of a row, joined.
std::string record_key(const Table& t, std::size_t row) {
  std::string key;
  for (std::string_view name : ACCOUNT_INFO) {
    key += t.at(name).text_or_missing(row).value_or("");
    key += '\x1f';
  }
  return key;
}

}  // namespace

ExplainedMonth explain_month(TARVEK& run, const Period& period, WatchRows watch) {
  ExplainedMonth out;
  out.base_dir = run.base_dir;
  out.period = period;
  out.files = period_files(run.base_dir, period);
  out.trace.watch = std::move(watch);
  out.plan = run.work_out_month(period, &out.trace);
  if (out.plan.failure) std::rethrow_exception(out.plan.failure);
  if (!out.plan.working || !out.plan.document)
    throw Error(period.text() + ": no data: no balance row of the month has an amount");
  // What the writes of the month make, made the same way.
  out.records = records_table(out.working());
  out.record_elements = out.plan.document->record_elements;
  if (out.trace.unmapped) out.unmapped_report = unmapped_report(*out.trace.unmapped);
  // A valid row sums into the record of its seven key texts.
  std::unordered_map<std::string, std::size_t> record_of_key;
  for (std::size_t g = 0; g < out.records.rows(); ++g) record_of_key.emplace(record_key(out.records, g), g);
  const Table& working = out.working();
  const std::vector<std::uint8_t>& valid = working.at(names::kIsNumeric).flags();
  out.record_of_row.assign(working.rows(), ExplainedMonth::kNoRecord);
  for (std::size_t r = 0; r < working.rows(); ++r)
    if (valid[r]) out.record_of_row[r] = record_of_key.at(record_key(working, r));
  return out;
}

std::string ExplainedMonth::below_base(const std::string& path) const {
  const std::string prefix = base_dir + "/";
  return path.rfind(prefix, 0) == 0 ? path.substr(prefix.size()) : path;
}

}  // namespace tarvek
