/*
 * Fetches chosen data rows of a CSV file in a single forward pass: the header record fixes where
 * the wanted names stand, then the scanner moves on from one wanted row to the next and copies
 * their fields.
 */
#include "explain/explain_lines.h"

#include <algorithm>

#include "ledger/csv_records.h"
#include "platform/folder.h"
#include "platform/tuning.h"
#include "table/error.h"

namespace tarvek {

std::vector<FileRow> read_file_rows(const std::string& path, const std::vector<std::size_t>& data_rows,
                                    const std::vector<std::string_view>& names) {
  std::vector<FileRow> out;
  // Nothing wanted means the file is not even opened, so a missing file is no error here.
  if (data_rows.empty()) return out;
  FileRecords records(path, kExplainPieceBytes);
  if (!records.next()) throw Error(platform::shown_path(path) + ": no columns (the file is empty or blank)");
  // A repeated header name stands for the first field of that name.
  std::vector<std::optional<std::size_t>> positions;
  for (std::string_view name : names) {
    const auto header = records.fields();
    const auto it = std::find(header.begin(), header.end(), name);
    positions.push_back(it == header.end() ? std::nullopt
                                           : std::optional<std::size_t>(static_cast<std::size_t>(it - header.begin())));
  }
  std::size_t row = 0;
  for (std::size_t wanted : data_rows) {
    // row counts the data rows read so far and is never reset. For the rows 1 and 4 the loop reads
    // two records, then three more; a descending list would return wrong records.
    for (; row <= wanted; ++row)
      if (!records.next())
        throw Error(platform::shown_path(path) + ": has no data row " + std::to_string(wanted + 1) +
                    " any more: the file changed");
    FileRow r;
    r.line = records.line();
    const auto fields = records.fields();
    for (const std::optional<std::size_t>& p : positions) {
      if (!p) r.fields.emplace_back(std::nullopt);
      else r.fields.emplace_back(*p < fields.size() ? std::string(fields[*p]) : std::string());
    }
    out.push_back(std::move(r));
  }
  return out;
}

}  // namespace tarvek
