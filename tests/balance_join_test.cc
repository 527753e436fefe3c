/*
 * Checks how join_balance_tables stacks the tables of several files into one: which columns the
 * result has, in what order, and what kind each ends up with. Rows follow the order of the tables,
 * and a column that some table lacks is filled with missing cells there. The first test fixes the
 * layout with three tables; the second joins pairs of small tables and looks at the kind and cells
 * of the one column that varies.
 */
#include "ledger/balance_join.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "input_files.h"
#include "table/names.h"

namespace tarvek {
namespace {

using testing::D;
using testing::expect_cells;
using testing::I;
using testing::M;
using testing::T;

// Pushes the cells one by one into a column of a set kind, so that a case can hold missing cells
// or nothing but missing cells.
Column col_with(std::string name, ColumnKind kind, const std::vector<Cell>& cells) {
  Column c(std::move(name), kind);
  for (const Cell& x : cells) c.push(x);
  return c;
}

TEST(JoinBalanceTables, ColumnUnionAndRowOrder) {
  std::string K(names::kDealerAccount), P(names::kBookkeepPeriod), A(names::kDebitAmount);
  Table a, b, c;
  a.columns = {Column::of_texts(K, {"a1", "a2"}), Column::of_texts(P, {"p1", "p2"}), Column::of_doubles(A, {1.0, 2.0})};
  b.columns = {Column::of_texts(P, {"p3"}), Column::of_texts(K, {"b1"}), Column::of_ints("Extra", {9}),
               Column::of_doubles(A, {3.0})};
  c.columns = {Column::of_texts(K, {"c1"}), Column::of_texts(P, {"p4"}), Column::of_doubles(A, {4.0}),
               Column::of_texts("Note", {"n"})};
  Table j = join_balance_tables({a, b, c});
  // Columns come in the order they are first met: a gives K, P and A, b adds Extra and c adds
  // Note. That b lists P before K changes nothing, as columns are matched by name.
  ASSERT_EQ(j.names(), (std::vector<std::string>{K, P, A, "Extra", "Note"}));
  ASSERT_EQ(j.rows(), 4u);
  expect_cells(j.at(K), {T("a1"), T("a2"), T("b1"), T("c1")});
  expect_cells(j.at(P), {T("p1"), T("p2"), T("p3"), T("p4")});
  expect_cells(j.at(A), {D(1.0), D(2.0), D(3.0), D(4.0)});
  // Only b has Extra, so the rows of a and c are missing there, and the whole number 9 becomes
  // 9.0: an Int column does not survive such gaps.
  EXPECT_EQ(j.at("Extra").kind(), ColumnKind::Double);
  expect_cells(j.at("Extra"), {M, M, D(9.0), M});
  EXPECT_EQ(j.at("Note").kind(), ColumnKind::Text);
  expect_cells(j.at("Note"), {M, M, M, T("n")});
}

struct JoinCase {
  const char* what;
  std::string name;
  std::optional<Column> first, second;  // nullopt: the file lacks the column
  // The kind and cells expected of the joined column, not of either part.
  ColumnKind kind;
  std::vector<Cell> want;
};

TEST(JoinBalanceTables, KindsAfterTheJoin) {
  Column dbl_missing_first = col_with("c", ColumnKind::Double, {M, D(1.5)});
  // An absent column leaves texts as texts but turns ints into doubles. A part's kind counts even
  // when it holds no value: a Double column of missing cells joined with texts still gives Mixed.
  // The debit amount becomes Double because of its name, though both parts are whole numbers.
  const std::vector<JoinCase> cases = {
      {"int everywhere", "c", Column::of_ints("c", {1}), Column::of_ints("c", {2}), ColumnKind::Int, {I(1), I(2)}},
      {"int and double", "c", Column::of_ints("c", {1}), Column::of_doubles("c", {2.5}), ColumnKind::Double,
       {D(1.0), D(2.5)}},
      {"int and absent", "c", Column::of_ints("c", {1}), std::nullopt, ColumnKind::Double, {D(1.0), M}},
      {"absent and int", "c", std::nullopt, Column::of_ints("c", {2}), ColumnKind::Double, {M, D(2.0)}},
      {"text and absent", "c", Column::of_texts("c", {"x"}), std::nullopt, ColumnKind::Text, {T("x"), M}},
      {"absent and text", "c", std::nullopt, Column::of_texts("c", {"y"}), ColumnKind::Text, {M, T("y")}},
      {"int and text", "c", Column::of_ints("c", {1}), Column::of_texts("c", {"y"}), ColumnKind::Mixed, {I(1), T("y")}},
      {"all-missing double and text", "c", col_with("c", ColumnKind::Double, {M}), Column::of_texts("c", {"y"}),
       ColumnKind::Mixed, {M, T("y")}},
      {"text with missing and double", "c", col_with("c", ColumnKind::Text, {M}), Column::of_doubles("c", {2.5}),
       ColumnKind::Mixed, {M, D(2.5)}},
      {"amount of whole numbers", std::string(names::kDebitAmount), Column::of_ints("", {1}), Column::of_ints("", {2}),
       ColumnKind::Double, {D(1.0), D(2.0)}},
      {"missing marks only in the first", "c", dbl_missing_first, Column::of_doubles("c", {2.0}), ColumnKind::Double,
       {M, D(1.5), D(2.0)}},
      {"missing marks only in the second", "c", Column::of_doubles("c", {2.0}), dbl_missing_first, ColumnKind::Double,
       {D(2.0), M, D(1.5)}},
  };
  for (const JoinCase& c : cases) {
    std::vector<Table> tables;
    for (const std::optional<Column>& part : {c.first, c.second}) {
      Table t;
      // A table without the column still gets one row, held by K, so that the join has a cell to
      // mark as missing.
      std::size_t rows = part ? part->size() : 1;
      t.columns.push_back(Column::of_texts("K", std::vector<std::string>(rows, "k")));
      if (part) {
        Column col = *part;
        // The case's name replaces the part's own, which is blank in the amount case; the join
        // goes by this name.
        col.name = c.name;
        t.columns.push_back(std::move(col));
      }
      tables.push_back(std::move(t));
    }
    Table j = join_balance_tables(std::move(tables));
    // Stops here on a wrong layout, since the checks below take the column by its position.
    ASSERT_EQ(j.names(), (std::vector<std::string>{"K", c.name})) << c.what;
    EXPECT_EQ(j.columns[1].kind(), c.kind) << c.what;
    expect_cells(j.columns[1], c.want);
  }
}

}  // namespace
}  // namespace tarvek
