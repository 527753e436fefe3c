// Reader of the input files: the translation file and the balance files,
// both in one CSV dialect (ledger/csv_records.h: ';' between fields, '"'
// quoting, Latin-1 bytes). Leading columns are read as text by position; the
// others get their kind from all their cells (ledger/column_builders.h).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/tuning.h"
#include "table/table.h"

namespace tarvek {

struct InputOptions {
  std::size_t text_columns = 0;            // leading columns read as text, by position
  std::vector<std::string> always_double;  // inferred columns never read as whole numbers
  std::vector<std::string> required;       // names the header must hold, else an error names the file
  std::size_t reserve_bytes = 0;           // size the text columns for at least this many bytes of input
  std::size_t read_buffer_bytes = kReadPieceBytes;  // the file is read in pieces of this size (at least 1)
  // The columns to build, by name, besides the required ones; the fields of
  // the others are read past (they still count towards a record's length)
  // and the table leaves them out. nullptr: every column is built.
  bool (*builds)(std::string_view name) = nullptr;
};

// Reads one input file whole. The first record names the columns (an empty
// name becomes "Unnamed: p", repeats get ".1", ".2", ...); a shorter record
// gets empty trailing fields. Throws Error naming the file for a file that
// cannot be read, holds no record, or lacks a required column, and naming
// the line for a record longer than the header or a quote not closed.
// `names`, when given, receives the names of all the file's columns, those
// read past included.
Table read_input_csv(const std::string& path, const InputOptions& options, std::vector<std::string>* names = nullptr);

// The rows of `bytes` of input written like the start of the file at `path`
// (by the line density of its first kRowEstimateSampleBytes), and some to
// spare; 0 for an empty file. Throws Error naming the file when it cannot be
// read.
std::size_t estimate_rows(const std::string& path, std::size_t bytes);

// The translation file: the first 200 columns are text. Throws as
// read_input_csv does.
Table read_translation_file(const std::string& path);

}  // namespace tarvek
