/*
 * Pins down how CSV bytes split into records, first for bytes held in memory and then for a file
 * read through a buffer of a chosen size. Both routes are turned into the same Record values, so
 * results compare with == and print readably on failure. The dialect cases hold literal
 * expectations. The test on pieces takes the in-memory result as its reference, so a failure there
 * is best read after the dialect cases pass.
 */
#include "ledger/csv_records.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "input_files.h"

namespace tarvek {
namespace {

using testing::error_of;

struct Record {
  std::size_t line;
  std::vector<std::string> fields;
  bool operator==(const Record&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Record& r) {
  os << "{line " << r.line << ":";
  for (const auto& f : r.fields) os << " [" << f << "]";
  return os << "}";
}

std::vector<Record> split(std::string_view bytes) {
  std::vector<Record> out;
  split_csv_records(bytes, "f.csv", [&](std::vector<std::string>& fields, std::size_t line) {
    // Copies the fields, because the callback gets them by reference to a vector it does not own.
    out.push_back({line, fields});
  });
  return out;
}

struct SplitCase {
  const char* what;
  std::string bytes;
  std::vector<Record> want;
};

TEST(SplitCsvRecords, Dialect) {
  const std::vector<SplitCase> cases = {
      {"CR LF", "a;b\r\n1;2\r\n", {{1, {"a", "b"}}, {2, {"1", "2"}}}},
      {"LF, no line end at the end", "a;b\n1;2", {{1, {"a", "b"}}, {2, {"1", "2"}}}},
      {"CR only", "a\r1;2\r\r3\r", {{1, {"a"}}, {2, {"1", "2"}}, {4, {"3"}}}},
      {"mixed line ends", "a\r\nb\nc\rd", {{1, {"a"}}, {2, {"b"}}, {3, {"c"}}, {4, {"d"}}}},
      {"blank lines skipped but counted", "\n \t\r\na\n\n\t\nb\n   ", {{3, {"a"}}, {6, {"b"}}}},
      {"separators only are a record", "h\n;;\n", {{1, {"h"}}, {2, {"", "", ""}}}},
      {"blanks before a separator are a record", "h\n  ;\n", {{1, {"h"}}, {2, {"  ", ""}}}},
      {"quoted separator and line breaks",
       "h\n\"x;y\";\"l1\r\nl2\nl3\";z\nnext\n",
       {{1, {"h"}}, {2, {"x;y", "l1\r\nl2\nl3", "z"}}, {5, {"next"}}}},
      {"blank line inside quotes belongs to the field", "\"a\n\n \"\nb", {{1, {"a\n\n "}}, {4, {"b"}}}},
      {"CR inside quotes", "\"a\rb\"\r\nc", {{1, {"a\rb"}}, {3, {"c"}}}},
      {"doubled quotes", "\"say \"\"hi\"\"\";\"\"\"\"\n", {{1, {"say \"hi\"", "\""}}}},
      {"quoted empty fields", "\"\";x;\"\"\n", {{1, {"", "x", ""}}}},
      {"quote inside an unquoted field is a character", "ab\"c;d\"\n", {{1, {"ab\"c", "d\""}}}},
      {"text after the closing quote", "\"ab\"cd;e\n", {{1, {"abcd", "e"}}}},
      {"a blank before a quote keeps the quotes", " \"a\";b\n", {{1, {" \"a\"", "b"}}}},
      {"Latin-1 bytes kept", "Konto_Nr_H\xE4ndler;\x80\xFF\n", {{1, {"Konto_Nr_H\xE4ndler", "\x80\xFF"}}}},
      // Fields found sixteen bytes at a time: stops at the edges of a block,
      // fields longer than a block, a quoted field after unquoted ones.
      {"long and short fields across blocks",
       "0123456789abcde;0123456789abcdef;;x;0123456789abcdefghijklmnopqrstuvwxyz0123\r\nyy;z\n",
       {{1, {"0123456789abcde", "0123456789abcdef", "", "x", "0123456789abcdefghijklmnopqrstuvwxyz0123"}},
        {2, {"yy", "z"}}}},
      {"a quoted field after unquoted ones", "aa;bb;\"c;c\";dd;\"\"\r\nnext;1;2;3;4;5;6;7;8\n",
       {{1, {"aa", "bb", "c;c", "dd", ""}}, {2, {"next", "1", "2", "3", "4", "5", "6", "7", "8"}}}},
      {"a separator at the very end", "a;b;", {{1, {"a", "b", ""}}}},
      {"empty input", "", {}},
      {"blank input", " \r\n\t\n\r", {}},
  };
  for (const SplitCase& c : cases) EXPECT_EQ(split(c.bytes), c.want) << c.what;
}

TEST(SplitCsvRecords, UnclosedQuoteNamesTheLineWhereTheRecordStarts) {
  EXPECT_EQ(error_of([] { split("h\n\nx;\"abc\nxyz"); }), "f.csv: line 3: quoted field not closed");
  // The last two quotes are an escaped quote, not a closing one, so the field is still open when
  // the input ends.
  EXPECT_EQ(error_of([] { split("\"a\"\""); }), "f.csv: line 1: quoted field not closed");
}

// ---- Files in pieces ----------------------------------------------------------

using CsvFileRecords = testing::InputFiles;

// The line and fields describe the record that next() just reached, so they are copied out before
// the following call.
std::vector<Record> records_of(const std::string& path, std::size_t buffer_bytes) {
  std::vector<Record> out;
  FileRecords records(path, buffer_bytes);
  while (records.next()) out.push_back({records.line(), {records.fields().begin(), records.fields().end()}});
  return out;
}

// Whatever the piece size, records that straddle two pieces (a CR LF split in
// the middle, a quote escaped across the cut, a quoted line break, a record
// longer than the buffer) read as from the whole bytes, on the same lines.
TEST_F(CsvFileRecords, PiecesOfAnySizeGiveTheRecordsOfTheWholeBytes) {
  // The first record of the last input has 66 bytes, more than the largest buffer tried below.
  const std::vector<std::string> inputs = {
      "a;b;\"c\"\"d\"\r\n\r\nx1;\"multi\r\nline;\"\"quoted\"\"\";1,5\rx2;;2\n  \t \n\"\"\"\";\"\";-3e2\r\n"
      "x4;\"a\"tail;inf\r\nx5;plain;7",
      "h\r\r\n\r\"\"\r\n;;\r",
      "  \t\n\n",
      "01-01-0100-00-00-00;202401;10008,79;-3696,90;0;0;Inventurdifferenz\r\n"
      "01-01-0100-00-00-00;202402;\"5762,64\";0,00;0;0;\"Lohn;abrechnung\"\r\n;;;;;;\r\n"
      "0123456789abcdef0123456789abcdef;x\n",
  };
  for (const std::string& bytes : inputs) {
    const std::string path = write("pieces.csv", bytes);
    const std::vector<Record> whole = split(bytes);
    // Changing the size by one byte at a time moves the cuts through the line ends and quotes.
    for (std::size_t size = 1; size <= 48; ++size) EXPECT_EQ(records_of(path, size), whole) << "buffer " << size;
  }
  const std::string bad = write("bad.csv", "a;b\r\n\r\nx;\"never\r\nclosed\r\n");
  for (std::size_t size = 1; size <= 24; ++size)
    EXPECT_EQ(error_of([&] { records_of(bad, size); }), testing::shown(bad) + ": line 3: quoted field not closed") << size;
}

TEST_F(CsvFileRecords, FirstPieceAndSizeComeBeforeAnyRecord) {
  const std::string path = write("f.csv", "k;v\n1;2\n3;4\n");
  // Five bytes end inside the second record, and both checks below run without a call to next().
  FileRecords records(path, 5);
  EXPECT_EQ(records.first_piece(), "k;v\n1");
  EXPECT_EQ(records.file_size(), 12u);
  // The constructor itself reports a file that cannot be opened.
  EXPECT_EQ(error_of([&] { FileRecords absent(dir_ + "/absent.csv", 5); }),
            testing::shown(dir_ + "/absent.csv") + ": cannot read: No such file or directory");
}

}  // namespace
}  // namespace tarvek
