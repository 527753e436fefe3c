// The figures the status overview reads from one month's files, through the
// input reader's own file pieces, record grammar and number grammar. The
// no-data test keeps only the end of the log, and the reports are read
// record by record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/tuning.h"

namespace tarvek {

// True when the protocol log at `path` ends with the no-data entry as its own
// last line; false when it ends otherwise, is empty, or no regular file
// stands there. Throws Error naming the file when it exists but cannot be
// read.
bool log_ends_with_no_data(const std::string& path);

struct UnmappedFigures {
  std::uint64_t accounts = 0;   // dealer accounts: the rows above the total row
  std::optional<double> total;  // CumulatedYear cell of the CumulatedYear row; nullopt when empty or a missing mark
  // The CumulatedYear cells of the accounts' rows added up apart: those of
  // statistics accounts (spelled "-<digits>_STK-" by the statistics rewrite)
  // in units, the others in euros; empty cells and missing marks left out.
  double euros = 0.0, units = 0.0;
};

// The figures of the unmapped-account report at `path`, in the dialect and
// number grammar of the input files. nullopt when no regular file stands
// there; throws Error naming the file when it cannot be read, a quoted field
// is not closed, it lacks the CumulatedYear column or total row, or its total
// or an account's CumulatedYear is no number.
std::optional<UnmappedFigures> read_unmapped_report(const std::string& path);

// The number of records below the header of the invalid-rows file at `path`
// in the dialect of the input files (quoted fields may hold line breaks,
// blank lines are none), read in pieces of `block_bytes`. nullopt when no
// regular file stands there; throws Error naming the file when it cannot be
// read or a quoted field is not closed.
std::optional<std::uint64_t> count_invalid_rows(const std::string& path, std::size_t block_bytes = kStatusPieceBytes);

}  // namespace tarvek
