// The readers of one month's figures: the no-data test on the end of a
// protocol log, and the two small reports.

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <cmath>
#include <limits>

#include "export/protocol_log.h"
#include "status/status_figures.h"
#include "status_files.h"
#include "table/error.h"
#include "table/table.h"
#include "test_support.h"

namespace tarvek {
namespace {

using namespace testing;

#ifndef _WIN32
// A pipe is no file, and opening it for reading would wait for a writer.
// (Windows keeps no pipes in folders.)
TEST(NoDataLog, APipeIsNoLog) {
  ScratchFolder dir;
  // An assertion that stops the test: without the pipe the next check would pass for the wrong
  // reason, since an absent log gives false as well.
  ASSERT_EQ(::mkfifo((dir.path() / "pipe.log").c_str(), 0600), 0);
  EXPECT_FALSE(log_ends_with_no_data((dir.path() / "pipe.log").string()));
}
#endif

TEST(NoDataLog, OnlyTheLastEntryCounts) {
  const std::string info = protocol_log_entry("INFO", "Gewinn/Verlustvortrag");
  const std::string no_data = protocol_log_entry("ERROR", kNoDataMessage);
  // Grows past 3 MiB by whole entries, so the end of the log is reached only after many reads.
  std::string long_log;
  while (long_log.size() < (std::size_t{3} << 20)) long_log += info;
  struct Case {
    const char* name;
    // No value means that no file is written; an empty string means a file of zero bytes.
    std::optional<std::string> log;
    bool no_data;
  };
  // Looking only at the last bytes is not enough. In the case with the text at the end of another
  // line, the file does end in the full no-data entry, but five characters of the message stand
  // before it on the same line, so the line as a whole is a different entry. The line end belongs
  // to the entry too: cutting its two bytes turns the answer to false.
  const std::vector<Case> cases = {
      {"the usual no-data log", info + info + no_data, true},
      {"the no-data entry alone", no_data, true},
      {"absent", std::nullopt, false},
      {"empty: failed before its first entry", "", false},
      {"entries after it", no_data + info, false},
      {"failed later", info + info, false},
      {"the text at the end of another line", "INFO:root:" + std::string(kNoDataMessage.substr(0, 5)) + no_data,
       false},
      {"without its line end", no_data.substr(0, no_data.size() - 2), false},
      {"at another level", protocol_log_entry("INFO", kNoDataMessage), false},
      // Longer than a piece of the reader: only its end is kept.
      {"a long log", long_log + no_data, true},
      {"a long log, the text at the end of its last line", long_log + "INFO:root:x" + no_data, false},
  };
  for (const Case& c : cases) {
    // A new folder for each case keeps the absent log from finding the log of the case before.
    ScratchFolder dir;
    const fs::path log = dir.path() / "protokoll_2024-03.log";
    if (c.log) write_file(log, *c.log);
    EXPECT_EQ(log_ends_with_no_data(log.string()), c.no_data) << c.name;
  }
}

TEST(UnmappedReport, AccountsAndGrandTotal) {
  struct Case {
    const char* name;
    std::string csv;
    std::uint64_t accounts;
    // Empty when the total cell is blank or holds a missing mark; the report itself still counts
    // as read.
    std::optional<double> total;
  };
  const double inf = std::numeric_limits<double>::infinity();
  // The account count leaves out the header and the total row, and it counts records, not lines:
  // the label broken over two lines is one account. The total is found by its column name, so with
  // Period01 in last place the result is 4.0 and not 9.0. A last row without a line end is still
  // read.
  const std::vector<Case> cases = {
      {"two accounts", unmapped_report({{"H-1", "-1000,25"}, {"H-2", "-234,25"}}, "-1234,5"), 2, -1234.5},
      {"long fraction", unmapped_report({{"H-1", "0,30000000000000004"}}, "0,30000000000000004"), 1,
       0.30000000000000004},
      {"exponent forms", unmapped_report({{"H-1", "1e+16"}}, "1,5e-05"), 1, 1.5e-05},
      {"infinite", unmapped_report({{"H-1", "-inf"}}, "-inf"), 1, -inf},
      {"empty total cell", unmapped_report({{"H-1", ""}}, ""), 1, std::nullopt},
      // The grammar of amounts in the input files.
      {"missing mark", unmapped_report({{"H-1", "NA"}}, "NA"), 1, std::nullopt},
      {"blanks and a plus sign", unmapped_report({{"H-1", "1,5"}}, " +1,5\t"), 1, 1.5},
      {"quoted label with separator and line break", unmapped_report({{"\"H;1\"", "1,0"}, {"\"H\r\n2\"", "2,0"}}, "3,0"),
       2, 3.0},
      {"total column not last", "Konto_Nr_H\xE4ndler;CumulatedYear;Period01\r\nH-1;4,0;9,0\r\nCumulatedYear;4,0;9,0\r\n",
       1, 4.0},
      {"no line end at the end", "Konto_Nr_H\xE4ndler;Period01;CumulatedYear\r\nCumulatedYear;1,0;2,5", 0, 2.5},
  };
  for (const Case& c : cases) {
    ScratchFolder dir;
    const fs::path file = dir.path() / "ignoriert_2024-03.csv";
    write_file(file, c.csv);
    std::optional<UnmappedFigures> got = read_unmapped_report(file.string());
    ASSERT_TRUE(got.has_value()) << c.name;
    EXPECT_EQ(got->accounts, c.accounts) << c.name;
    // Compares exactly, without a tolerance, so 0,30000000000000004 must not come back as 0.3.
    EXPECT_EQ(got->total, c.total) << c.name;
  }
}

TEST(UnmappedReport, StatisticsAccountsAddUpInUnits) {
  const struct {
    const char* name;
    std::string csv;
    // Summed from the account rows, not taken from the total row. In the first case the two labels
    // with _STK give 3 + 1 = 4 units and the remaining one gives -1000.25 euros, while the
    // report's own total mixes both into -996.25.
    double euros, units;
  } cases[] = {
      {"both kinds", unmapped_report({{"H-4999-1", "-1000,25"}, {"H-4999_STK-1", "3,0"}, {"01-02-8990_STK-11-01-01", "1,0"}},
                                     "-996,25"),
       -1000.25, 4.0},
      {"empty cells and missing marks count for nothing", unmapped_report({{"H-1", ""}, {"H-123_STK-1", "NA"}}, ""), 0.0,
       0.0},
      {"no report rows", unmapped_report({}, "0,0"), 0.0, 0.0},
  };
  for (const auto& c : cases) {
    ScratchFolder dir;
    const fs::path file = dir.path() / "ignoriert_2024-03.csv";
    write_file(file, c.csv);
    const std::optional<UnmappedFigures> got = read_unmapped_report(file.string());
    ASSERT_TRUE(got.has_value()) << c.name;
    EXPECT_EQ(got->euros, c.euros) << c.name;
    EXPECT_EQ(got->units, c.units) << c.name;
  }
}

TEST(UnmappedReport, AbsentIsNoFigureAndMalformedIsAnError) {
  ScratchFolder dir;
  // An absent report is an ordinary state and gives no value; a report that exists but cannot be
  // understood has to throw, so that the two are not confused.
  EXPECT_EQ(read_unmapped_report((dir.path() / "absent.csv").string()), std::nullopt);
  // Amounts use a decimal comma, so "1.5" is refused. In the case of the account's amount the
  // total is valid, and the error must come from the account row, which is read for the sums as
  // well.
  const std::vector<std::pair<const char*, std::string>> bad = {
      {"empty file", ""},
      {"no total column", "Konto_Nr_H\xE4ndler;Period01\r\nCumulatedYear;1,0\r\n"},
      {"no total row", "Konto_Nr_H\xE4ndler;CumulatedYear\r\nH-1;1,0\r\n"},
      {"header only", "Konto_Nr_H\xE4ndler;CumulatedYear\r\n"},
      {"total with a point", unmapped_report({}, "1.5")},
      {"total with text after it", unmapped_report({}, "1,5 EUR")},
      {"an account's amount with text after it", unmapped_report({{"H-1", "1,5 EUR"}}, "1,5")},
      {"unclosed quote", "Konto_Nr_H\xE4ndler;CumulatedYear\r\n\"H-1;1,0\r\n"},
  };
  for (const auto& [name, csv] : bad) {
    const fs::path file = dir.path() / "ignoriert_2024-03.csv";
    write_file(file, csv);
    try {
      read_unmapped_report(file.string());
      ADD_FAILURE() << name << ": no error";
    } catch (const Error& e) {
      // Only the file name is required in the message, not its wording, so that a user can tell
      // which report is broken.
      EXPECT_NE(std::string(e.what()).find("ignoriert_2024-03.csv"), std::string::npos) << name << ": " << e.what();
    }
  }
}

TEST(InvalidRows, RowsBelowTheHeader) {
  struct Case {
    const char* name;
    std::string csv;
    std::uint64_t rows;
  };
  // The total row counts as a row, the header does not: invalid_rows_file(40) has 39 ordinary rows
  // and the total. Line breaks inside quotes do not end a row, so the case with quoted breaks has
  // six physical lines but three rows. A quote opens a quoted field only at the field's start; in
  // x"y it is plain text, and the row ends at its line end.
  const std::vector<Case> cases = {
      {"header and total row", invalid_rows_file(1), 1},
      {"several rows", invalid_rows_file(40), 40},
      {"header only", invalid_rows_file(0), 0},
      {"empty file", "", 0},
      {"quoted line breaks and separators", "A;B\r\n\"x\r\ny\";1\r\n\"a;\"\"b\";2\r\n\"\r\n\";3\r\n", 3},
      {"last line without line end", "A;B\r\n1;2\r\n3;4", 2},
      {"blank lines are no rows", "A;B\r\n1;2\r\n\r\n \t\r\n3;4\r\n", 2},
      {"LF alone and a lone CR end lines too", "A;B\n1;2\r3;4\n5;6\r\n", 3},
      {"lone CR with quotes elsewhere", "A;B\r\n1;2\r\"x\";4\r\n", 2},
      {"a quote inside a field quotes nothing", "A;B\r\nx\"y;1\r\nz;2\r\n", 2},
      {"plain lines around a quoted line break", "A;B\r\n1;2\r\n \r\n\"q\r\nq\";3\r\n4;5\r\n\r\n6;7", 4},
  };
  for (const Case& c : cases) {
    ScratchFolder dir;
    const fs::path file = dir.path() / "ungueltig_2024-03.csv";
    write_file(file, c.csv);
    // Every piece size up to past the whole text, so that each line end
    // (and each half of a CR LF) falls on a piece end somewhere.
    for (std::size_t block = 1; block <= c.csv.size() + 2; ++block)
      ASSERT_EQ(count_invalid_rows(file.string(), block), c.rows) << c.name << ", pieces of " << block << " bytes";
    // Once more with the default piece size, the way a caller without a special wish reads the
    // file.
    EXPECT_EQ(count_invalid_rows(file.string()), c.rows) << c.name;
  }
  ScratchFolder dir;
  // No value for an absent file, unlike the 0 of an empty one.
  EXPECT_EQ(count_invalid_rows((dir.path() / "absent.csv").string()), std::nullopt);
  // The line named is the physical line on which the record starts.
  const std::string unclosed_csv = "A;B\r\n1;2\r\n\"a\r\nb\";3\r\n\r\n4;5\r\n\"x;1\r\n";
  const fs::path unclosed = dir.path() / "ungueltig_2024-03.csv";
  write_file(unclosed, unclosed_csv);
  for (std::size_t block = 1; block <= unclosed_csv.size() + 2; ++block) {
    try {
      count_invalid_rows(unclosed.string(), block);
      ADD_FAILURE() << "an unclosed quote: no error, pieces of " << block << " bytes";
    } catch (const Error& e) {
      EXPECT_NE(std::string(e.what()).find("ungueltig_2024-03.csv: line 7:"), std::string::npos)
          << e.what() << ", pieces of " << block << " bytes";
    }
  }
}

}  // namespace
}  // namespace tarvek
