// Reader of the input files: the translation file and the balance files,
// both in one CSV dialect (';' between fields, '"' quoting, ',' as the
// decimal mark, Latin-1 bytes). Leading columns are read as text by position;
// the others get their kind from all their cells. Several balance files are
// joined into one table, the balance rows.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "table/table.h"

namespace tarvek {

// Splits CSV bytes of the input dialect into records: ';' separates fields, a
// field that starts with '"' runs to the closing quote (separators and line
// breaks inside belong to it, "" stands for one quote), line ends are CR LF,
// LF or CR, and lines that are empty or hold only spaces and tabs are skipped.
// Calls on_record(fields, line_no) for each record in order; line_no is the
// physical line (from 1, blank lines counted) on which the record starts. The
// callee may move the fields out. Throws Error on a quote that is not closed.
void split_csv_records(std::string_view bytes, const std::string& path_for_errors,
                       const std::function<void(std::vector<std::string>& fields, std::size_t line_no)>& on_record);

// The whole file as bytes; errors name the file and the system reason.
std::string read_whole_file(const std::string& path);

// Files are read through one reused buffer of this size (1 MiB); tests make
// it small so that records straddle the pieces.
void set_read_buffer_size(std::size_t bytes);

struct InputOptions {
  std::size_t text_columns = 0;            // leading columns read as text, by position
  std::vector<std::string> always_double;  // inferred columns never read as whole numbers
  std::vector<std::string> required;       // names the header must hold, else an error names the file
  std::size_t reserve_bytes = 0;           // size the columns for at least this many bytes of input
};

// Reads one input file whole. The first record names the columns (an empty
// name becomes "Unnamed: p", repeats get ".1", ".2", ...); a shorter record
// gets empty trailing fields, a longer one is an error naming the line.
Table read_input_csv(const std::string& path, const InputOptions& options);

// The translation file: the first 200 columns are text.
Table read_translation_file(const std::string& path);

// One balance file: the first two columns are text, and the four amount and
// quantity columns are always doubles. A header without the dealer account or
// the period key is an error naming the file, before any row is read.
// `reserve_bytes`: columns get room for the rows of this many bytes (to join
// further files onto them without growing).
Table read_balance_file(const std::string& path, std::size_t reserve_bytes = 0);

// Joins balance tables: rows in table order, columns united by name in order
// of first appearance, cells of columns a table lacks missing. A column stays
// whole numbers only when it is so in every table; numbers meeting texts give
// a mixed column.
Table join_balance_tables(std::vector<Table> tables);

// Reads every balance file in order and joins them; throws when there is none.
// `rows_per_file`, when given, receives each file's number of rows.
Table read_balance_rows(const std::vector<std::string>& paths, std::vector<std::size_t>* rows_per_file = nullptr);

// The entries of data_dir whose name matches GuV_Bilanz_Salden*.csv in any
// letter case, in the order the file system lists them, as data_dir + "/" +
// name. A missing folder gives an empty list.
std::vector<std::string> list_balance_files(const std::string& data_dir);

}  // namespace tarvek
