/*
 * Checks the way from balance files on disk to the rows and amounts a run works with. A single
 * file is read into a table, several are read in list order into one, and that result has to equal
 * joining each file's own table. The form a run uses splits the four amount and quantity columns
 * off the rows and keeps, for each file, its path and first row. That origin lets an error found
 * later name the file and data row it came from.
 */
#include "ledger/balance_rows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input_files.h"
#include "ledger/balance_join.h"
#include "table/names.h"

namespace tarvek {
namespace {

using testing::D;
using testing::error_of;
using testing::expect_cells;
using testing::I;
using testing::M;
using testing::T;

using BalanceFiles = testing::InputFiles;

TEST_F(BalanceFiles, BalanceFileAmountsAreAlwaysDouble) {
  Table t = read_balance_file(write("b.csv",
                                    "Bookkeep Period;Konto_Nr_H\xE4ndler;Debit Amount;Credit Amount;Debit Quantity;"
                                    "Credit Quantity;Extra\r\n"
                                    "202301;4711;100;-50;1;0;7\r\n"
                                    "202302;4712;200;-60;2;-0;8\r\n"));
  // Periods and account numbers stay texts, although every field here is made of digits.
  expect_cells(t.at("Bookkeep Period"), {T("202301"), T("202302")});
  // The header writes the umlaut as the single byte E4, and the column is still found under the
  // name from names.h.
  expect_cells(t.at(names::kDealerAccount), {T("4711"), T("4712")});
  expect_cells(t.at(names::kDebitAmount), {D(100.0), D(200.0)});
  expect_cells(t.at(names::kCreditAmount), {D(-50.0), D(-60.0)});
  expect_cells(t.at(names::kDebitQuantity), {D(1.0), D(2.0)});
  expect_cells(t.at(names::kCreditQuantity), {D(0.0), D(0.0)});
  // Extra is not one of the four amount and quantity columns, so its whole numbers stay ints.
  expect_cells(t.at("Extra"), {I(7), I(8)});
}

TEST_F(BalanceFiles, ReadBalanceRowsReadsAndJoinsInListOrder) {
  std::string first = write("GuV_Bilanz_Salden_2.csv",
                            "Konto_Nr_H\xE4ndler;Bookkeep Period;Debit Amount;Credit Amount\r\n"
                            "4711;202301;100;-50,5\r\n");
  // Differs from the first file in column order, line ends and an added column. Its name also
  // sorts before the first one, so the row order below shows that the list decides, not the name.
  std::string second = write("GuV_Bilanz_Salden_1.csv",
                             "Bookkeep Period;Konto_Nr_H\xE4ndler;Credit Amount;Debit Amount;Note\n"
                             "202302;4712;-1;2;hello\n"
                             "202303;4713;;3;\n");
  Table j = read_balance_rows(dir_, {first, second});
  ASSERT_EQ(j.names(), (std::vector<std::string>{std::string(names::kDealerAccount), "Bookkeep Period", "Debit Amount",
                                                 "Credit Amount", "Note"}));
  expect_cells(j.at(names::kDealerAccount), {T("4711"), T("4712"), T("4713")});
  expect_cells(j.at(names::kBookkeepPeriod), {T("202301"), T("202302"), T("202303")});
  expect_cells(j.at(names::kDebitAmount), {D(100.0), D(2.0), D(3.0)});
  // The decimal comma of -50,5 is read as -50.5, and the empty credit field of the last row is a
  // missing cell, not zero.
  expect_cells(j.at(names::kCreditAmount), {D(-50.5), D(-1.0), M});
  EXPECT_EQ(j.at("Note").kind(), ColumnKind::Text);
  // The first gap comes from a file without the column, the last from an empty field; both are
  // missing cells.
  expect_cells(j.at("Note"), {M, T("hello"), M});
  // A run keeps only what reaches an output, and counts every column.
  const BalanceRows kept = read_balance_rows_and_amounts(dir_, {first, second});
  EXPECT_EQ(kept.rows.names(), (std::vector<std::string>{std::string(names::kDealerAccount), "Bookkeep Period"}));
  // Five columns were read, counting the two amounts that are no longer among the rows.
  EXPECT_EQ(kept.columns, 5u);

  // An empty list and an unreadable path are both errors, unlike a folder in which nothing is
  // found.
  EXPECT_EQ(error_of([&] { read_balance_rows(dir_, {}); }), testing::shown(dir_) + ": no balance file to join");
  EXPECT_EQ(error_of([&] { read_balance_rows(dir_, {first, dir_ + "/gone.csv"}); }),
            testing::shown(dir_ + "/gone.csv") + ": cannot read: No such file or directory");
}

// Reading file by file gives the same as joining every file's own table,
// also when a later file turns an amount column into texts.
TEST_F(BalanceFiles, ReadingOntoTheRowsEqualsJoiningEveryFile) {
  const std::string header = "Konto_Nr_H\xE4ndler;Bookkeep Period;Debit Amount;Credit Amount;Debit Quantity;Credit Quantity\r\n";
  // The files have 2, 1, 2 and 1 data rows. The third holds 1.234,56, which is not read as a
  // number, and the fourth has NA as its debit quantity.
  std::vector<std::string> paths = {
      write("GuV_Bilanz_Salden_1.csv", header + "A;202301;1,5;-1;0;0\r\nB;202302;;2;1;0\r\n"),
      write("GuV_Bilanz_Salden_2.csv", header + "A;202303;3;-0,25;0;1\r\n"),
      write("GuV_Bilanz_Salden_3.csv", header + "C;202304;1.234,56;0;0;0\r\nA;202305;4;0;0;0\r\n"),
      write("GuV_Bilanz_Salden_4.csv", header + "D;202306;5;0;NA;0\r\n"),
  };
  std::vector<Table> tables;
  for (const std::string& p : paths) tables.push_back(read_balance_file(p));
  const Table joined = join_balance_tables(std::move(tables));
  std::vector<std::size_t> rows_per_file;
  const Table read = read_balance_rows(dir_, paths, &rows_per_file);
  EXPECT_EQ(rows_per_file, (std::vector<std::size_t>{2, 1, 2, 1}));
  ASSERT_EQ(read.names(), joined.names());
  ASSERT_EQ(read.rows(), 6u);
  for (std::size_t c = 0; c < read.cols(); ++c) {
    EXPECT_EQ(read.columns[c].kind(), joined.columns[c].kind()) << read.columns[c].name;
    for (std::size_t r = 0; r < read.rows(); ++r) EXPECT_EQ(read.columns[c].cell(r), joined.columns[c].cell(r));
  }
  // The third file gives texts and the others doubles, so the joined column is Mixed.
  EXPECT_EQ(read.at("Debit Amount").kind(), ColumnKind::Mixed);
  EXPECT_TRUE(read.at("Debit Quantity").is_missing(5));

  // As a run holds them: the amounts instead of the four columns; the text
  // fails only where its row is used, naming its file and line.
  const BalanceRows run = read_balance_rows_and_amounts(dir_, paths);
  EXPECT_EQ(run.rows.names(), (std::vector<std::string>{std::string(names::kDealerAccount), "Bookkeep Period"}));
  EXPECT_EQ(run.columns, 6u);
  EXPECT_EQ(run.origin.paths, paths);
  // Each entry is the sum of the row counts before it: 0, 0+2, 2+1 and 3+2.
  EXPECT_EQ(run.origin.first_rows, (std::vector<std::size_t>{0, 2, 3, 5}));
  ASSERT_EQ(run.amounts.rows(), 6u);
  // Money is debit plus credit, as in 1.5 + -1 = 0.5 and 3 + -0.25 = 2.75. If one side is missing,
  // as in row 1, the sum is missing too.
  EXPECT_EQ(run.amounts.money(0), std::optional<double>(0.5));
  EXPECT_EQ(run.amounts.money(1), std::nullopt);
  EXPECT_EQ(run.amounts.money(2), std::optional<double>(2.75));
  // Row 3 of the joined rows is the third file's first row, so the message counts it as data row 1
  // of that file (3 - 3 + 1).
  EXPECT_EQ(error_of([&] { run.amounts.money(3); }),
            testing::shown(paths[2]) + ": data row 1: column 'Debit Amount' holds the text '1.234,56', not a number (decimal mark is ',')");
  // A file whose column holds a text reads that whole column as texts.
  EXPECT_EQ(error_of([&] { run.amounts.money(4); }),
            testing::shown(paths[2]) + ": data row 2: column 'Debit Amount' holds the text '4', not a number (decimal mark is ',')");
  // The quantities of a row can still be read when its money cannot, since its text is in a money
  // column.
  EXPECT_EQ(run.amounts.quantity(3), std::optional<double>(0.0));
  EXPECT_EQ(run.amounts.quantity(5), std::nullopt);
}

}  // namespace
}  // namespace tarvek
