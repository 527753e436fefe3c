// The in-memory table every stage of the pipeline works on: ordered named
// columns over ordered rows, with an optional row label (the key of a pivot
// or a group sum). Texts are kept as the Latin-1 bytes that were read, so
// text order is byte order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tarvek {

// A failure that ends the run; main prints what() as one line.
class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class CellKind : std::uint8_t { Missing, Text, Int, Double, Flag };

// One cell as a value; used where cells of different kinds meet (mixed
// columns, export records) and at the edges of the table API.
struct Cell {
  CellKind kind = CellKind::Missing;
  std::string text;
  std::int64_t i = 0;
  double d = 0.0;
  bool b = false;

  static Cell missing() { return Cell{}; }
  static Cell of_text(std::string t) {
    Cell c;
    c.kind = CellKind::Text;
    c.text = std::move(t);
    return c;
  }
  static Cell of_int(std::int64_t v) {
    Cell c;
    c.kind = CellKind::Int;
    c.i = v;
    return c;
  }
  static Cell of_double(double v) {
    Cell c;
    c.kind = CellKind::Double;
    c.d = v;
    return c;
  }
  static Cell of_flag(bool v) {
    Cell c;
    c.kind = CellKind::Flag;
    c.b = v;
    return c;
  }
  bool is_missing() const { return kind == CellKind::Missing; }
  bool operator==(const Cell& o) const;  // numbers compare as numbers
};

// The distinct texts of a column, each kept once; a text cell is a code into
// its column's pool. Columns taken from one another share the pool, so that
// rows can be copied without copying texts (an account repeats thousands of
// times in the balance files).
class TextPool {
 public:
  std::uint32_t intern(std::string_view text);
  std::string_view at(std::uint32_t code) const { return texts_[code]; }
  std::size_t size() const { return texts_.size(); }

 private:
  std::deque<std::string> texts_;  // a deque keeps every text at its address
  std::unordered_map<std::string_view, std::uint32_t> index_;
};

// A column has one kind. Mixed holds numbers and texts side by side (after
// the join of balance files that disagree on a column's kind).
enum class ColumnKind : std::uint8_t { Text, Int, Double, Flag, Mixed };

class Column {
 public:
  Column() = default;
  Column(std::string name, ColumnKind kind) : name(std::move(name)), kind(kind) {}

  std::string name;
  ColumnKind kind = ColumnKind::Text;

  // Storage: exactly one of these is used, by kind. `missing` holds one mark
  // per row, or is empty when no cell of the column is missing.
  std::vector<std::uint32_t> codes;    // Text: codes into `pool`
  std::shared_ptr<TextPool> pool;      // Text
  std::vector<std::int64_t> ints;      // Int
  std::vector<double> doubles;         // Double
  std::vector<std::uint8_t> flags;     // Flag (0 or 1)
  std::vector<Cell> cells;             // Mixed (a cell carries its own kind)
  std::vector<std::uint8_t> missing;   // Text, Int, Double, Flag

  std::size_t size() const {
    switch (kind) {
      case ColumnKind::Text: return codes.size();
      case ColumnKind::Int: return ints.size();
      case ColumnKind::Double: return doubles.size();
      case ColumnKind::Flag: return flags.size();
      case ColumnKind::Mixed: return cells.size();
    }
    return 0;
  }
  bool is_missing(std::size_t row) const {
    if (kind == ColumnKind::Mixed) return cells[row].is_missing();
    return !missing.empty() && missing[row] != 0;
  }
  bool has_missing() const;
  Cell cell(std::size_t row) const;

  // Appends one cell. A cell of another kind than the column's makes the
  // column Mixed (a missing cell never does).
  void push(const Cell& c);
  void push_missing();
  void push_text(std::string_view t);
  void push_double(double v);
  void push_flag(bool v);
  void push_double_or_missing(std::optional<double> v);
  void set_missing(std::size_t row);  // marks one cell missing

  // The text of a cell of a Text column (a missing cell reads as empty).
  std::string_view text(std::size_t row) const { return pool->at(codes[row]); }
  // Overwrites one cell of a Text column with a text (no longer missing).
  void set_text(std::size_t row, std::string_view t);
  // Reads a text cell; throws when the cell is not text.
  std::string_view text_at(std::size_t row) const;
  // The text of a cell or nullopt when missing; numbers are not converted.
  std::optional<std::string_view> text_or_missing(std::size_t row) const;

  // Overwrites one cell; a cell of another kind makes the column Mixed.
  void set(std::size_t row, const Cell& c);

  // A new column of the same name and kind holding the given rows; a row
  // index of all ones (kNoRow) gives a missing cell. Indices may be 32-bit
  // where a table of millions of rows keeps them.
  static constexpr std::size_t kNoRow = SIZE_MAX;
  template <class Index>
  Column take(const std::vector<Index>& rows) const;
  void append(const Column& other);  // appends the other's cells
  void reserve(std::size_t n);

  static Column of_texts(std::string name, std::vector<std::string> values);
  static Column of_doubles(std::string name, std::vector<double> values);
  static Column of_flags(std::string name, std::vector<std::uint8_t> values);
  static Column of_ints(std::string name, std::vector<std::int64_t> values);
};

// Columns of millions of rows fault their memory in page by page, which
// costs more on this kind of machine than filling it; asking for huge pages
// for a vector's room cuts the faults 512-fold. Small vectors are left alone.
void prefer_huge_pages(const void* data, std::size_t bytes);
template <class T>
void prefer_huge_pages(const std::vector<T>& v) {
  prefer_huge_pages(v.data(), v.capacity() * sizeof(T));
}

struct RowLabel {
  std::string name;  // written as the first header field where labels are written
  std::vector<std::string> values;
};

class Table {
 public:
  std::vector<Column> columns;
  std::optional<RowLabel> label;

  std::size_t rows() const { return columns.empty() ? (label ? label->values.size() : 0) : columns.front().size(); }
  std::size_t cols() const { return columns.size(); }

  // Lookup by exact name. `find` returns nullptr when absent; `at` throws an
  // Error naming the column and `what` (the file or step that needed it).
  Column* find(std::string_view name);
  const Column* find(std::string_view name) const;
  Column& at(std::string_view name, std::string_view what = {});
  const Column& at(std::string_view name, std::string_view what = {}) const;
  std::vector<std::string> names() const;

  // Rows in the given order (labels follow their rows).
  template <class Index>
  Table take(const std::vector<Index>& rows) const;
  Table filter(const std::vector<std::uint8_t>& keep) const;
  void add(Column c);  // appends a column; its size must match
};

// "(rows, cols)", the size text of the protocol log.
std::string size_text(const Table& t);
std::string size_text(std::size_t rows, std::size_t cols);

}  // namespace tarvek
