// The figures the status overview reads from one month's files, through the
// input reader's own file pieces, record grammar and number grammar. The
// record count scans the XML bytes without parsing them, the no-data test
// keeps only the end of the log, and the reports are read record by record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace tarvek {

// The files are read in pieces of this size: a report of a dealer group can
// hold hundreds of megabytes, a log is a few kilobytes.
inline constexpr std::size_t kStatusPieceBytes = std::size_t{1} << 20;

// The number of Record elements of the XML file at `path`: occurrences of
// "<Record" followed by '>', '/' or white space, found by a byte scan over
// pieces of `block_bytes` (tags across piece ends count). nullopt when no
// regular file stands there (absent, a folder, a pipe); throws Error naming
// the file when it exists but cannot be read.
std::optional<std::uint64_t> count_records(const std::string& path, std::size_t block_bytes = kStatusPieceBytes);

// True when the protocol log at `path` ends with the no-data entry as its own
// last line; false when it ends otherwise, is empty, or no regular file
// stands there. Throws Error naming the file when it exists but cannot be
// read.
bool log_ends_with_no_data(const std::string& path);

struct UnmappedFigures {
  std::uint64_t accounts = 0;   // dealer accounts: the rows above the total row
  std::optional<double> total;  // CumulatedYear cell of the CumulatedYear row; nullopt when empty or a missing mark
};

// The figures of the unmapped-account report at `path`, in the dialect and
// number grammar of the input files. nullopt when no regular file stands
// there; throws Error naming the file when it cannot be read, a quoted field
// is not closed, it lacks the CumulatedYear column or total row, or its total
// is no number.
std::optional<UnmappedFigures> read_unmapped_report(const std::string& path);

// The number of records below the header of the invalid-rows file at `path`
// in the dialect of the input files (quoted fields may hold line breaks,
// blank lines are none), read in pieces of `block_bytes`. nullopt when no
// regular file stands there; throws Error naming the file when it cannot be
// read or a quoted field is not closed.
std::optional<std::uint64_t> count_invalid_rows(const std::string& path, std::size_t block_bytes = kStatusPieceBytes);

}  // namespace tarvek
