// The one CSV dialect of every report table the export writes (debug report,
// invalid rows, working-table copy, unmapped accounts): Latin-1 bytes, ';'
// between fields, ',' as the decimal mark, CR LF after every line.
#pragma once

#include <string>
#include <string_view>

#include "output/text_buffer.h"
#include "table/table.h"

namespace tarvek {

// The whole file: the header row (the label's name first when `write_label`,
// then the column names), then one line per row. Cells by kind: missing is
// empty, a double its number text, a whole number its digits, a flag
// "True"/"False", a text unchanged. A whole-number column with a missing cell
// is written as doubles ("3,0"); a mixed column writes each cell by its own
// kind. Throws Error when the label is asked for but the table has none, or
// its length does not match the rows.
std::string report_csv_text(const Table& table, bool write_label);

// The same text handed to `sink` piece by piece, never held whole.
void stream_report_csv(const Table& table, bool write_label, const TextSink& sink);

// One field under the quoting rule: a text holding ';', '"', CR or LF is put in
// double quotes with inner quotes doubled; any other text stays as it is.
std::string csv_field(std::string_view text);

}  // namespace tarvek
