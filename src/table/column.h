// One column of a Table: a name, one kind, and the cells in the storage of
// that kind. The storage is private; loops over millions of rows take a
// reference to it once through the kind-checked accessors below. Texts are
// kept as the Latin-1 bytes that were read, so text order is byte order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <absl/container/flat_hash_map.h>

namespace tarvek {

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

// One cell read in place, without copying its text: the text is a view into
// the column or the Cell it was read from. What the writers format, so that
// a cell of any column and a Cell go through one formatting function.
struct CellView {
  CellKind kind = CellKind::Missing;
  std::string_view text;
  std::int64_t i = 0;
  double d = 0.0;
  bool b = false;

  static CellView of(const Cell& c) { return {c.kind, c.text, c.i, c.d, c.b}; }
  Cell to_cell() const { return Cell{kind, std::string(text), i, d, b}; }
};

// The distinct texts of a column, each kept once; a text cell is a code into
// its column's pool. Columns taken from one another share the pool, so that
// rows can be copied without copying texts (an account repeats thousands of
// times in the balance files).
class TextPool {
 public:
  TextPool() = default;
  TextPool(const TextPool&) = delete;  // copy() makes a copy, on purpose
  TextPool& operator=(const TextPool&) = delete;

  // The code of `text`, which is added when new. Codes count up from 0.
  std::uint32_t intern(std::string_view text);
  std::string_view at(std::uint32_t code) const { return views_[code]; }
  std::size_t size() const { return views_.size(); }
  // The length of the longest text in the pool, 0 when it has none.
  std::size_t longest() const { return longest_; }
  // A new pool of the same texts under the same codes.
  std::shared_ptr<TextPool> copy() const;

 private:
  // Keeps a copy of `text` where it never moves.
  std::string_view store(std::string_view text);

  // Texts stand back to back in blocks that never move, so a text's view
  // holds while the pool grows; a text takes its bytes and a view.
  std::vector<std::unique_ptr<char[]>> blocks_;
  char* free_ = nullptr;
  std::size_t left_ = 0;
  std::vector<std::string_view> views_;  // by code
  std::size_t longest_ = 0;
  // By text. A copy has none until it is first asked to intern: copies are
  // made to be read.
  absl::flat_hash_map<std::string_view, std::uint32_t> index_;
  bool indexed_ = true;
};

// A column has one kind. Mixed holds numbers and texts side by side (after
// the join of balance files that disagree on a column's kind).
enum class ColumnKind : std::uint8_t { Text, Int, Double, Flag, Mixed };

// A column's storage as plain arrays, for writers that walk millions of
// cells: the array of the column's kind is set, the others are null, and
// `missing` is null when no cell is marked. Valid while the column is
// unchanged.
struct ColumnArrays {
  const std::uint32_t* codes = nullptr;
  const std::int64_t* ints = nullptr;
  const double* doubles = nullptr;
  const std::uint8_t* flags = nullptr;
  const Cell* cells = nullptr;
  const std::uint8_t* missing = nullptr;
};

class Column {
 public:
  Column() = default;
  Column(std::string name, ColumnKind kind) : name(std::move(name)), kind_(kind) {}

  std::string name;  // stages rename columns as they go

  ColumnKind kind() const { return kind_; }
  std::size_t size() const {  // the number of rows
    switch (kind_) {
      case ColumnKind::Text: return codes_.size();
      case ColumnKind::Int: return ints_.size();
      case ColumnKind::Double: return doubles_.size();
      case ColumnKind::Flag: return flags_.size();
      case ColumnKind::Mixed: return cells_.size();
    }
    return 0;
  }
  bool is_missing(std::size_t row) const {
    if (kind_ == ColumnKind::Mixed) return cells_[row].is_missing();
    return !missing_.empty() && missing_[row] != 0;
  }
  bool has_missing() const;              // true when any cell is missing
  Cell cell(std::size_t row) const;      // a copy of one cell
  CellView view(std::size_t row) const;  // one cell in place, valid while the column is unchanged

  // Appends one cell. A cell of another kind than the column's makes the
  // column Mixed (a missing cell never does).
  void push(const Cell& c);
  void push_missing();
  void push_text(std::string_view t);
  void push_double(double v);
  void push_flag(bool v);
  void set_missing(std::size_t row);  // marks one cell missing

  // The text of a cell of a Text column (a missing cell reads as empty);
  // throws Error on a column of another kind.
  std::string_view text(std::size_t row) const {
    expect_kind(ColumnKind::Text);
    return pool_->at(codes_[row]);
  }
  // Overwrites one cell of a Text column with a text (no longer missing);
  // throws Error on a column of another kind.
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
  void append_missing(std::size_t n);  // appends n missing cells; the kind stays
  void reserve(std::size_t n);         // room for n rows, in huge pages when large

  // A column of the given values, none missing.
  static Column of_texts(std::string name, std::vector<std::string> values);
  static Column of_doubles(std::string name, std::vector<double> values);
  static Column of_flags(std::string name, std::vector<std::uint8_t> values);
  static Column of_ints(std::string name, std::vector<std::int64_t> values);

  // Storage of one kind, for loops over many rows. Each accessor throws Error
  // when the column is of another kind. A row's missing mark wins over the
  // value stored for it.
  const std::vector<std::uint32_t>& codes() const {  // Text: one code per row
    expect_kind(ColumnKind::Text);
    return codes_;
  }
  // Text: how many codes the column's pool has handed out; every code is below.
  std::size_t pool_size() const {
    expect_kind(ColumnKind::Text);
    return pool_ ? pool_->size() : 0;
  }
  // Text: the pool itself; columns taken from one another share it, and so
  // the meaning of their codes.
  const std::shared_ptr<TextPool>& pool() const {
    expect_kind(ColumnKind::Text);
    return pool_;
  }
  // Text: the column reads its texts from `pool` from now on, which must
  // hold the same texts under the same codes (a copy of its pool).
  void replace_pool(std::shared_ptr<TextPool> pool) {
    expect_kind(ColumnKind::Text);
    pool_ = std::move(pool);
  }
  std::string_view text_of_code(std::uint32_t code) const {  // Text
    expect_kind(ColumnKind::Text);
    return pool_->at(code);
  }
  const std::vector<std::int64_t>& ints() const {
    expect_kind(ColumnKind::Int);
    return ints_;
  }
  const std::vector<double>& doubles() const {
    expect_kind(ColumnKind::Double);
    return doubles_;
  }
  const std::vector<std::uint8_t>& flags() const {  // 0 or 1
    expect_kind(ColumnKind::Flag);
    return flags_;
  }
  const std::vector<Cell>& cells() const {  // Mixed: each cell carries its own kind
    expect_kind(ColumnKind::Mixed);
    return cells_;
  }
  // One mark per row (1 = missing), or none when no cell is missing; always
  // none in a Mixed column, whose cells carry their own missing kind.
  const std::vector<std::uint8_t>& missing_marks() const { return missing_; }
  ColumnArrays arrays() const {
    ColumnArrays a;
    switch (kind_) {
      case ColumnKind::Text: a.codes = codes_.data(); break;
      case ColumnKind::Int: a.ints = ints_.data(); break;
      case ColumnKind::Double: a.doubles = doubles_.data(); break;
      case ColumnKind::Flag: a.flags = flags_.data(); break;
      case ColumnKind::Mixed: a.cells = cells_.data(); break;
    }
    if (!missing_.empty()) a.missing = missing_.data();
    return a;
  }

  // Write access for code that builds or rewrites a column in place (the
  // reader, the join of balance files, rewrites by text code). The same kind
  // checks; the caller keeps the missing marks at one per row or none.
  std::vector<std::uint32_t>& mutable_codes() {
    expect_kind(ColumnKind::Text);
    return codes_;
  }
  // Text: the code of `text` in the column's pool, added when new.
  std::uint32_t intern(std::string_view text);
  // Text: appends a cell holding the text of `code`, a code of the column's
  // pool (as intern gives): a text met again is appended without a lookup.
  void push_code(std::uint32_t code) {
    expect_kind(ColumnKind::Text);
    codes_.push_back(code);
    if (!missing_.empty()) missing_.push_back(0);
  }
  std::vector<double>& mutable_doubles() {
    expect_kind(ColumnKind::Double);
    return doubles_;
  }
  std::vector<Cell>& mutable_cells() {
    expect_kind(ColumnKind::Mixed);
    return cells_;
  }
  std::vector<std::uint8_t>& mutable_missing() {  // every kind but Mixed
    if (kind_ == ColumnKind::Mixed) [[unlikely]] no_missing_marks();
    return missing_;
  }

 private:
  void expect_kind(ColumnKind k) const {
    if (kind_ != k) [[unlikely]] wrong_kind(k);
  }
  [[noreturn]] void wrong_kind(ColumnKind wanted) const;
  [[noreturn]] void no_missing_marks() const;
  void ensure_pool();
  void become_mixed();  // keeps every cell as it was

  ColumnKind kind_ = ColumnKind::Text;
  // Exactly one of these holds the cells, by kind; `missing_` serves every
  // kind but Mixed.
  std::vector<std::uint32_t> codes_;    // Text: codes into `pool_`
  std::shared_ptr<TextPool> pool_;      // Text
  std::vector<std::int64_t> ints_;      // Int
  std::vector<double> doubles_;         // Double
  std::vector<std::uint8_t> flags_;     // Flag
  std::vector<Cell> cells_;             // Mixed
  std::vector<std::uint8_t> missing_;   // Text, Int, Double, Flag
};

inline CellView Column::view(std::size_t row) const {
  if (kind_ == ColumnKind::Mixed) return CellView::of(cells_[row]);
  if (is_missing(row)) return {};
  switch (kind_) {
    case ColumnKind::Text: return {CellKind::Text, pool_->at(codes_[row])};
    case ColumnKind::Int: return {CellKind::Int, {}, ints_[row]};
    case ColumnKind::Double: return {CellKind::Double, {}, 0, doubles_[row]};
    case ColumnKind::Flag: return {CellKind::Flag, {}, 0, 0.0, flags_[row] != 0};
    case ColumnKind::Mixed: break;
  }
  return {};
}

}  // namespace tarvek
