// The road of a key through one month, as plain data: the balance rows, the
// bookings made from them, the translation rows they found, the working rows
// they reached with the rules' writes and the validation, and the records
// they sum into. Built from a month worked out by the export's own stages
// (explain_month.h) and printed as text or JSON.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "explain/explain_cells.h"
#include "explain/explain_month.h"
#include "explain/explain_select.h"

namespace tarvek {

enum class BookingKind { kOpening, kWindow, kStatistics };
// "opening", "window", "statistics".
std::string_view booking_kind_name(BookingKind kind);

// One balance row, or the carry-forward booking that the run makes.
struct RoadBalanceRow {
  std::size_t balance_row = kNoBalanceRow;  // kNoBalanceRow: the carry-forward booking
  std::string dealer_account;
  std::string file;      // the balance file below the base folder; empty for the carry-forward booking
  std::size_t line = 0;  // its physical line; 0 for the carry-forward booking
  std::string period;    // the period key (the carry-forward booking: the opening key)
  // Debit and credit amount, debit and credit quantity as the file wrote
  // them; nullopt where the file has no such field.
  std::array<std::optional<std::string>, 4> fields;
  Amount amount, quantity;  // as the run took them
  // Why the month made no booking of the row; nullopt: it made one.
  std::optional<std::string> left_out;
};

// The reasons a balance row of the key makes no booking of the month.
inline constexpr std::string_view kLeftOutProfitAndLoss =
    "opening row of a profit-and-loss account: only balance accounts carry into the year";
inline constexpr std::string_view kLeftOutZero = "amount and quantity both 0";
inline constexpr std::string_view kLeftOutZeroOpening = "opening amount 0";
inline constexpr std::string_view kLeftOutPeriod = "period outside the month's window";

struct RoadBooking {
  BookingKind kind = BookingKind::kWindow;
  std::string dealer_account;
  std::string column;  // the period column
  Amount amount;
  std::size_t balance_row = kNoBalanceRow;
  std::string file;      // where its balance row stands; empty for the carry-forward booking
  std::size_t line = 0;
};

struct RoadTranslation {
  std::string dealer_account;
  std::string skr51_account;
  std::size_t line = 0;            // in the translation file; 0: the carry-forward row the run adds
  std::size_t rows_of_account = 1;  // the dealer account's translation rows: above 1 its amounts count twice
};

// A dealer account without translation and its row in the unmapped-account
// report (empty when it has no booking).
struct RoadUnmapped {
  std::string dealer_account;
  Values values;
};

struct RoadRuleChange {
  std::string flag;
  std::string column;
  std::optional<std::string> from;
  std::string to;
};

struct RoadWorkingRow {
  std::string skr51_account;
  Values cells;  // the pivot's cells: period columns and CumulatedYear
  Values share;  // the part of them that the key's bookings make
  // A dealer account's row: the other dealer accounts whose bookings make
  // the rest of its cells, in order of their first booking.
  std::vector<std::string> other_dealer_accounts;
  Texts segments_before;  // the six segments as split from the account
  std::string make_after_join;
  std::optional<std::string> make_code;  // nullopt: the make has no entry in the make list
  std::vector<RoadRuleChange> rules;
  Texts segments_after;  // after the rules, with their export names
  std::optional<std::string> cost_accounting_string;
  std::optional<std::string> invalid_reason;  // nullopt: valid
};

struct RoadContributor {
  std::string skr51_account;
  Values values;
};

struct RoadRecord {
  std::vector<std::pair<std::string, std::string>> leaves;  // element name and text, as the XML writes them
  std::vector<RoadContributor> contributors;
  bool on_disk_only = false;  // a record of the month's XML file that the month no longer makes
  // The leaf text of `name`; "" when the record has none.
  std::string leaf(std::string_view name) const;
};

struct Road {
  std::string month;  // "2024-03"
  std::string key;
  KeyKind kind = KeyKind::kDealerAccount;
  std::vector<RoadBalanceRow> balance_rows;
  std::vector<RoadBooking> bookings;
  std::vector<RoadTranslation> translations;
  bool unmapped = false;  // the key is a dealer account without translation
  std::vector<RoadUnmapped> unmapped_accounts;
  std::vector<RoadWorkingRow> working_rows;
  std::vector<RoadRecord> records;
  // The paths of the month's files named in the road, below the base folder.
  std::string invalid_file, ignored_file;
  // Where the month's XML file on disk disagrees with the records worked
  // out now (explain_disk.h); nullopt when it agrees.
  std::optional<std::string> disk_note;
  bool disk_agrees = true;  // false: the records show the values worked out now, not the file's
  bool disk_only = false;   // a CostAccountingString that only the XML file on disk holds
};

// The road of the selected bookings and accounts through `month`. The file
// lines of balance and translation rows are read from the files again.
// Throws Error naming a file that cannot be read.
Road build_road(const ExplainedMonth& month, const Selection& selection, std::string_view key);

}  // namespace tarvek
