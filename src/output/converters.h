// Converters between the Record elements of an HbvData document and a flat
// CSV table of texts. Not on the export path: they serve a caller who wants to
// edit records by hand or feed records from elsewhere into the XML format.
// Both CSV directions are Latin-1, the tool's own text encoding.
#pragma once

#include <ctime>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "ledger/period.h"
#include "table/table.h"

namespace tarvek {

// Texts of the child elements of node, in document order, as UTF-8 (as the
// parser gives them). The text of a child is the character data before its
// first own child element, comments skipped; a child without text gives "".
std::vector<std::string> convert_to_row(const pugi::xml_node& node);

// Writes the Record elements of the first RecordList below the root of
// xmlfile as CSV: the header holds the tag names of the first Record's
// children, then one row per Record with its own children's texts. Latin-1
// bytes, ';' between fields, csv_field quoting, CR LF after every line.
// Everything is read and checked before csvfile is written (atomically).
// Throws Error for an unreadable or malformed file, a missing RecordList or
// Record, and a character that Latin-1 cannot hold (naming the Record, the
// element and the character). Returns true.
bool convert_xml_to_csv(const std::string& xmlfile, const std::string& csvfile);

// The records CSV as a table of text columns named by its header row (for a
// name given twice, the later field wins). Bytes are kept as they are;
// blank lines are skipped, fields beyond the header are ignored, and a field
// a short row lacks is a missing cell. An empty file gives an empty table.
Table read_records_csv(const std::string& csvfile);

// Builds the HbvData document of `period` from the records of csvfile, with
// period_no 1 and the fixed make and site list of make "01", site "01", code
// "1844", and writes it atomically to xmlfile. Every value is a text, written
// unchanged ("nan" becomes "0"); a name the CSV lacks, or a field a short row
// lacks, gives "0".
void convert_csv_to_xml(const std::string& csvfile, const std::string& xmlfile, const Period& period,
                        const std::tm& now);

}  // namespace tarvek
