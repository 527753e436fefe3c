#include "driver/tarvek.h"

#include <algorithm>
#include <filesystem>
#include <ostream>

#include "driver/protocol_log.h"
#include "ledger/balance_folder.h"
#include "ledger/balance_rows.h"
#include "ledger/bookings.h"
#include "ledger/input_csv.h"
#include "ledger/translation.h"
#include "mapping/account_translation.h"
#include "mapping/pivot.h"
#include "mapping/records.h"
#include "mapping/rules.h"
#include "output/atomic_file.h"
#include "output/converters.h"
#include "output/hbv_xml.h"
#include "output/report_csv.h"
#include "table/log_render.h"
#include "table/names.h"
#include "table/number_text.h"

namespace fs = std::filesystem;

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
      if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') {
        char hex[8];
        std::snprintf(hex, sizeof hex, "\\x%02X", c);
        throw Error(path + ": control character " + hex + " in " + column + " of " + entry +
                    ": it cannot be written to the XML document");
      }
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

struct TARVEK::Inputs {
  std::optional<Table> translation_file;
  std::optional<Table> balance_rows;
  RowOrigin origin;
};

TARVEK::TARVEK(std::string base, Clock clock)
    : base_dir(std::move(base)),
      account_translation(base_dir + "/data/Kontenrahmen_uebersetzt.csv"),
      account_bookings(list_balance_files(base_dir + "/data")),
      inputs_(std::make_shared<Inputs>()),
      clock_(std::move(clock)) {}

const Table& TARVEK::translation_file() {
  if (!inputs_->translation_file) inputs_->translation_file = read_translation_file(account_translation);
  return *inputs_->translation_file;
}

void TARVEK::set_bookkeep_period(const std::string& year, const std::string& month) {
  current_year = year;
  current_month = month;
  period_set_ = true;
  const std::string period = year + "-" + month;
  const std::string info = export_info_dir();
  ProtocolLog::instance().open(info + "protokoll_" + period + ".log");
  debug_file = info + "debug_" + period + ".csv";
  account_ignored = info + "ignoriert_" + period + ".csv";
  account_invalid = info + "ungueltig_" + period + ".csv";
  last_year = year_offset(year, -1);
  last_year2 = year_offset(year, -2);
  next_year = year_offset(year, 1);
}

void TARVEK::require_period() const {
  if (!period_set_) throw Error("no period set: call set_bookkeep_period first");
}

std::string TARVEK::export_filename_for_period(const std::string& year, const std::string& month) const {
  return base_dir + "/Export/" + year + "/export_" + year + "-" + month + ".xml";
}

std::string TARVEK::export_filename() const {
  require_period();
  return export_filename_for_period(current_year, current_month);
}

std::string TARVEK::export_info_dir() const {
  require_period();
  return base_dir + "/Export/" + current_year + "/info/";
}

PeriodMap TARVEK::bookkeep_filter() const {
  require_period();
  return tarvek::bookkeep_filter(current_year, current_month, first_month_of_financial_year);
}

Table& TARVEK::extract_acct_info(Table& df) { return split_account_segments(df, account_translation); }

void TARVEK::remove_stale_temporary_files() const {
  for (const std::string& dir : {base_dir + "/Export/" + current_year, export_info_dir()}) {
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(dir, ec))
      if (e.path().filename().string().rfind(kTemporaryPrefix, 0) == 0) fs::remove(e.path(), ec);
  }
}

std::vector<HeaderField> TARVEK::header(const std::vector<MakeEntry>& makes,
                                       const std::vector<SiteEntry>& sites) const {
  require_period();
  return hbv_header(current_year, current_month, first_month_of_financial_year, makes, sites, clock_());
}

void TARVEK::export_xml(const Table& records, const PeriodMap& bk_filter, int period_no,
                        const std::vector<MakeEntry>& makes, const std::vector<SiteEntry>& sites,
                        const std::string& target) const {
  std::vector<std::string> columns;
  for (const PeriodEntry& e : bk_filter) columns.push_back(e.column);
  std::string text = hbv_document(header(makes, sites), makes, sites, record_elements(columns, period_no), records);
  write_file_atomically(target.empty() ? export_filename() : target, text);
}

std::vector<std::string> TARVEK::convert_to_row(const pugi::xml_node& node) const {
  return tarvek::convert_to_row(node);
}

bool TARVEK::convert_xml_to_csv(const std::string& xmlfile, const std::string& csvfile) const {
  return tarvek::convert_xml_to_csv(xmlfile, csvfile);
}

void TARVEK::convert_csv_to_xml(const std::string& csvfile, const std::string& xmlfile) const {
  require_period();
  tarvek::convert_csv_to_xml(csvfile, xmlfile, current_year, current_month, clock_());
}

std::vector<std::pair<std::string, std::string>> TARVEK::trailing_periods() const {
  std::tm now = clock_();
  int year = now.tm_year + 1900, month = now.tm_mon + 1;
  std::vector<std::pair<std::string, std::string>> periods;
  for (int m = month; m <= 12; ++m) periods.emplace_back(std::to_string(year - 1), two_digits(m));
  for (int m = 1; m < month; ++m) periods.emplace_back(std::to_string(year), two_digits(m));
  return periods;
}

void TARVEK::export_all_periods() {
  for (const auto& [year, month] : trailing_periods()) {
    std::error_code ec;
    if (fs::exists(export_filename_for_period(year, month), ec)) continue;
    const std::string info = base_dir + "/Export/" + year + "/info";
    fs::create_directories(info, ec);
    if (ec) throw Error(info + ": cannot create folder: " + ec.message());
    export_period(year, month);
  }
}

std::optional<std::string> TARVEK::export_period(const std::string& year, const std::string& month) {
  set_bookkeep_period(year, month);
  remove_stale_temporary_files();
  ProtocolLog& log = ProtocolLog::instance();

  const Table& file = translation_file();
  log.info(size_text(file));
  log.info(render_table(duplicate_report(file), kLogRendering));
  Table translation = translation_table(file, account_translation);

  if (account_bookings.empty())
    throw Error(base_dir + "/data: no balance file GuV_Bilanz_Salden*.csv: nothing to join");
  if (!inputs_->balance_rows) {
    std::vector<std::size_t> rows_per_file;
    inputs_->balance_rows = read_balance_rows(account_bookings, &rows_per_file);
    RowOrigin origin;
    std::size_t rows = 0;
    for (std::size_t i = 0; i < rows_per_file.size(); ++i) {
      origin.paths.push_back(account_bookings[i]);
      origin.first_rows.push_back(rows);
      rows += rows_per_file[i];
    }
    inputs_->origin = std::move(origin);
  }
  const Table& balance_rows = *inputs_->balance_rows;
  const RowOrigin& origin = inputs_->origin;
  FilterKeys keys = filter_keys(current_year, current_month, first_month_of_financial_year);

  // The balance files' other columns reach no output: only their count is
  // logged. A column named like a translation column is carried along, so
  // that the join meets the clash.
  std::vector<std::string_view> carried = {names::kDealerAccount, names::kBookkeepPeriod};
  std::vector<std::string_view> joined = {names::kAmount, names::kPeriod};
  for (std::string_view name : {names::kSkrAccount, names::kMake, names::kMakeCode, names::kSite, names::kSiteCode})
    if (balance_rows.find(name)) {
      carried.push_back(name);
      joined.push_back(name);
    }
  BookingSet set = assemble_bookings(
      balance_rows, keys, origin,
      [&](double opening_balance) {
        log.info("Gewinn/Verlustvortrag");
        log.info(render_number(opening_balance));
      },
      carried);
  if (set.bookings.rows() == 0) {
    log.error("ABBRUCH!!! Keine Daten vorhanden!");
    return std::nullopt;
  }
  PeriodMap bk_filter = bookkeep_filter();
  int periods = period_no(bk_filter, keys.to);
  add_period_column(set.bookings, bk_filter, set.source_rows, origin);
  log.info("df_bookings: " + size_text(set.bookings.rows(), set.columns));

  Table combined = join_translation(set.bookings, translation, joined);
  log.info("df_combined: " + size_text(combined.rows(), set.columns + 5));
  // Of the booking table only the untranslated rows are needed later; the
  // rest goes before the pivot, which is when a month needs most memory.
  std::optional<Table> unmapped = unmapped_bookings(set.bookings, translation);
  set = BookingSet();
  normalise_codes(combined);
  std::vector<MakeEntry> makes = make_list(combined);
  std::vector<SiteEntry> sites = site_list(combined);

  Table working = pivot_periods(combined, names::kSkrAccount, account_translation);
  log.info("df_pivot: " + size_text(working));
  extract_acct_info(working);
  log.info(size_text(working));
  log.info(render_names(working.names()));
  std::vector<std::size_t> first_five;
  for (std::size_t r = 0; r < std::min<std::size_t>(5, working.rows()); ++r) first_five.push_back(r);
  log.info(render_table(working.take(first_five), kLogRendering, names::kPeriod));
  log.info("df: " + size_text(working));

  classify(working);
  join_make_codes(working, makes);
  DebugSums sums = debug_sums(working);
  log.info(render_table(sums.by_kind, kLogRendering));
  log.info(render_table(sums.by_kind_and_first, kLogRendering));
  log.info(render_table(sums.by_account, kLogRendering));
  write_report_csv(sums.by_account, debug_file, true);
  apply_rules(working);

  validate_rows(working);
  write_report_csv(invalid_rows(working), account_invalid, false);
  std::string xml_path = export_filename();
  write_report_csv(working, xml_path.substr(0, xml_path.size() - 4) + ".csv", false);
  Table records = records_table(working);
  log.info(size_text(records));
  // The XML file marks the month as done, so it is written last: a run that
  // stops before it leaves a month that the next run exports again whole.
  if (unmapped) write_report_csv(pivot_periods(*unmapped, names::kDealerAccount), account_ignored, true);
  check_list_texts(makes, sites, account_translation);
  export_xml(records, bk_filter, periods, makes, sites);
  return xml_path;
}

void tarvek_export(const std::string& base_dir, const Clock& clock) {
  TARVEK run(base_dir, clock);
  run.export_all_periods();
}

void tarvek_local(const std::string& base_dir, std::ostream& out, const Clock& clock) {
  std::error_code ec;
  fs::directory_iterator it(base_dir, ec);
  if (ec) throw Error(base_dir + ": cannot list folder: " + ec.message());
  for (const fs::directory_entry& entry : it) {
    std::error_code dir_ec;
    if (!entry.is_directory(dir_ec)) continue;
    out << entry.path().filename().string() << std::endl;
    tarvek_export(base_dir + "/" + entry.path().filename().string(), clock);
  }
}

void tarvek_main(const std::string& working_dir, std::ostream& out, const Clock& clock) {
  const std::string customers = working_dir + "/quillor/Kunden";
  std::error_code ec;
  if (fs::exists(fs::symlink_status(customers, ec))) {
    // A file at that path is listed as no folder: nothing is exported.
    if (fs::is_directory(customers, ec)) tarvek_local(customers, out, clock);
    return;
  }
  tarvek_export(working_dir, clock);
}

}  // namespace tarvek
