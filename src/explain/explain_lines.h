// The physical lines and fields of a few data rows of an input file, read
// again with the input reader's own record scanner: what a row of the
// balance or translation file looked like where the run took it from.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvek {

struct FileRow {
  std::size_t line = 0;  // the physical line on which the record starts
  // The fields under the names asked for; nullopt where the header lacks
  // the name. A record shorter than the header has empty fields at its end.
  std::vector<std::optional<std::string>> fields;
};

// The data rows `data_rows` (zero-based, ascending, without repeats) of the
// file at `path`, with their fields under the header names `names`; the
// file is read up to the last of them. Throws Error naming the file when it
// cannot be read or has fewer data rows.
std::vector<FileRow> read_file_rows(const std::string& path, const std::vector<std::size_t>& data_rows,
                                    const std::vector<std::string_view>& names);

}  // namespace tarvek
