#include "status/status_figures.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "export/protocol_log.h"
#include "ledger/bookings.h"
#include "ledger/csv_records.h"
#include "ledger/file_reader.h"
#include "ledger/number_scan.h"
#include "platform/folder.h"
#include "table/compensated_sum.h"
#include "table/error.h"
#include "table/names.h"
#include "table/table.h"

namespace tarvek {

namespace {

// The last piece of the file at `path`, of at least `keep` bytes unless the
// file is shorter: the end of a file read with the memory of one piece.
std::string tail_of(const std::string& path, std::size_t keep) {
  PieceReader file(path, kStatusPieceBytes);
  std::string_view piece = file.fill();
  while (!file.at_eof()) {
    file.consume(piece.size() > keep ? piece.size() - keep : 0);
    piece = file.fill();
  }
  return std::string(piece);
}

}  // namespace

bool log_ends_with_no_data(const std::string& path) {
  if (!regular_file_at(path)) return false;
  const std::string entry = protocol_log_entry("ERROR", kNoDataMessage);
  // The entry and the byte before it, which must end the previous line.
  const std::string tail = tail_of(path, entry.size() + 1);
  if (!std::string_view(tail).ends_with(entry)) return false;
  return tail.size() == entry.size() || tail[tail.size() - entry.size() - 1] == '\n';
}

namespace {

// An amount of a report as the input files write amounts; nullopt for an
// empty cell or a missing mark. Throws Error naming the file for any other
// text that is no number.
std::optional<double> report_amount(const std::string& path, std::string_view what, const std::string& cell) {
  if (is_missing_field(cell)) return std::nullopt;
  const NumberText number = scan_number(cell);
  if (!number.ok) throw Error(platform::shown_path(path) + ": " + std::string(what) + " '" + cell + "' is not a number");
  return parse_double(number);
}

}  // namespace

std::optional<UnmappedFigures> read_unmapped_report(const std::string& path) {
  if (!regular_file_at(path)) return std::nullopt;
  FileRecords records(path, kStatusPieceBytes);
  std::vector<std::string> header, last;
  std::optional<std::size_t> col;
  CompensatedSum euros, units;
  std::uint64_t rows = 0;
  // Each row is added once the next is read: the last one is the total row.
  while (records.next()) {
    const auto fields = records.fields();
    if (rows >= 2) {
      const std::string cell = *col < last.size() ? last[*col] : std::string();
      if (const std::optional<double> v = report_amount(path, "CumulatedYear of " + last[0], cell))
        (is_statistics_spelling(last[0]) ? units : euros).add(*v);
    }
    (rows == 0 ? header : last).assign(fields.begin(), fields.end());
    if (rows == 0) {
      auto column = std::find(header.rbegin(), header.rend(), names::kCumulatedYear);
      if (column == header.rend())
        throw Error(platform::shown_path(path) + ": no column " + std::string(names::kCumulatedYear));
      col = static_cast<std::size_t>(header.rend() - column) - 1;
    }
    ++rows;
  }
  if (rows == 0) throw Error(platform::shown_path(path) + ": empty unmapped-account report");
  if (rows < 2 || last.empty() || last[0] != names::kCumulatedYear)
    throw Error(platform::shown_path(path) + ": no total row " + std::string(names::kCumulatedYear) + " at the end");
  UnmappedFigures figures;
  figures.accounts = rows - 2;  // neither the header nor the total row
  figures.euros = euros.value();
  figures.units = units.value();
  figures.total = report_amount(path, "total", *col < last.size() ? last[*col] : std::string());
  return figures;
}

std::optional<std::uint64_t> count_invalid_rows(const std::string& path, std::size_t block_bytes) {
  if (!regular_file_at(path)) return std::nullopt;
  // The invalid-rows files of a dealer group add up to hundreds of
  // megabytes: their records are counted, not taken apart.
  const std::uint64_t records = FileRecords(path, block_bytes).count_rest();
  return records > 0 ? records - 1 : 0;
}

}  // namespace tarvek
