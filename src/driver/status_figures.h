// The figures the status overview reads from one month's files. Each reads
// only what its figure needs: the record count scans the XML bytes without
// parsing them, the no-data test reads the end of the log, and the two
// reports are small.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace tarvek {

// The number of Record elements of the XML file at `path`: occurrences of
// "<Record" followed by '>', '/' or white space, found by a byte scan over
// blocks of `block_bytes` (tags across block ends count). nullopt when
// nothing readable as a file stands there (absent, or a folder); throws Error
// naming the file when it exists but cannot be read.
std::optional<std::uint64_t> count_records(const std::string& path, std::size_t block_bytes = std::size_t{1} << 20);

// True when the protocol log at `path` ends with the no-data entry as its own
// last line; false when it ends otherwise, is empty or is absent. Throws
// Error naming the file when it exists but cannot be read.
bool log_ends_with_no_data(const std::string& path);

struct UnmappedFigures {
  std::uint64_t accounts = 0;   // dealer accounts: the rows above the total row
  std::optional<double> total;  // CumulatedYear cell of the CumulatedYear row; nullopt when that cell is empty
};

// The figures of the unmapped-account report at `path` (Latin-1, ';', ','
// as the decimal mark). nullopt when the file is absent; throws Error naming
// the file when it cannot be read, lacks the CumulatedYear column or total
// row, or its total is no number.
std::optional<UnmappedFigures> read_unmapped_report(const std::string& path);

// The number of rows below the header of the invalid-rows file at `path`
// (quoted fields may hold line breaks). nullopt when the file is absent;
// throws Error naming the file when it cannot be read.
std::optional<std::uint64_t> count_invalid_rows(const std::string& path);

}  // namespace tarvek
