/*
 * Names the file and the one-based data row behind a balance row.
 */
#include "ledger/row_origin.h"

#include "platform/folder.h"

namespace tarvek {

std::string RowOrigin::describe(std::size_t row) const {
  // Searched backwards, so the last file starting at or before the row wins: with first rows 0, 5,
  // 5, row 5 is data row 1 of the third file.
  for (std::size_t i = first_rows.size(); i-- > 0;)
    if (row >= first_rows[i])
      return platform::shown_path(paths[i]) + ": data row " + std::to_string(row - first_rows[i] + 1);
  return "balance row " + std::to_string(row + 1);
}

std::string RowOrigin::files() const {
  std::string out;
  for (const std::string& p : paths) out += (out.empty() ? "" : ", ") + platform::shown_path(p);
  return out.empty() ? "balance files" : out;
}

}  // namespace tarvek
