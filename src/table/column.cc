/*
 * Stores the values of a column in one vector chosen by its kind; texts are kept once in a
 * TextPool and the rows hold their codes. In the typed kinds a second vector, missing_, marks the
 * missing rows: it is either empty, meaning none, or as long as the column, and the methods here
 * keep it so. A Mixed column holds whole cells instead and no marks. A value of another kind turns
 * the column into Mixed through push or set. Columns may share a pool; it only gains texts, so
 * codes given out earlier stay valid.
 */
#include "table/column.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "platform/tuning.h"
#include "table/error.h"
#include "table/reserve_large.h"
#include "table/table.h"

namespace tarvek {

// Copies the text to the end of the current block and returns a view of the copy. Blocks are never
// resized, so earlier views stay valid. When the text does not fit, the rest of the block is left
// unused; a text longer than kTextBlockBytes gets a block of exactly its size.
std::string_view TextPool::store(std::string_view text) {
  if (text.empty()) return std::string_view("", 0);
  longest_ = std::max(longest_, text.size());
  if (text.size() > left_) {
    const std::size_t size = std::max(kTextBlockBytes, text.size());
    blocks_.push_back(std::make_unique_for_overwrite<char[]>(size));
    free_ = blocks_.back().get();
    left_ = size;
  }
  std::memcpy(free_, text.data(), text.size());
  const std::string_view stored(free_, text.size());
  free_ += text.size();
  left_ -= text.size();
  return stored;
}

// Codes are positions in views_, given out from 0 in the order in which texts first arrive. A pool
// made by copy() has no index yet, so it is built here when first needed.
std::uint32_t TextPool::intern(std::string_view text) {
  if (!indexed_) {
    index_.reserve(views_.size());
    for (std::uint32_t code = 0; code < views_.size(); ++code) index_.emplace(views_[code], code);
    indexed_ = true;
  }
  auto it = index_.find(text);
  if (it != index_.end()) return it->second;
  const auto code = static_cast<std::uint32_t>(views_.size());
  // The views kept must point at the pool's own bytes, since the caller's text may not outlive the
  // call.
  const std::string_view stored = store(text);
  views_.push_back(stored);
  index_.emplace(stored, code);
  return code;
}

// Texts are stored in their old order, so every code means the same in the copy.
std::shared_ptr<TextPool> TextPool::copy() const {
  auto out = std::make_shared<TextPool>();
  std::size_t bytes = 0;
  for (std::string_view text : views_) bytes += text.size();
  // One block for all: the copy is read, and seldom grows.
  if (bytes > 0) {
    out->blocks_.push_back(std::make_unique_for_overwrite<char[]>(bytes));
    out->free_ = out->blocks_.back().get();
    out->left_ = bytes;
  }
  out->views_.reserve(views_.size());
  for (std::string_view text : views_) out->views_.push_back(out->store(text));
  out->indexed_ = views_.empty();
  return out;
}

bool Cell::operator==(const Cell& o) const {
  auto numeric = [](const Cell& c) { return c.kind == CellKind::Int || c.kind == CellKind::Double; };
  if (numeric(*this) && numeric(o)) {
    double a = kind == CellKind::Int ? static_cast<double>(i) : d;
    double b2 = o.kind == CellKind::Int ? static_cast<double>(o.i) : o.d;
    // Two whole numbers are compared as such: beyond 2^53 doubles round, and 9007199254740993
    // would equal 9007199254740992. Int 3 still equals Double 3.0.
    if (kind == CellKind::Int && o.kind == CellKind::Int) return i == o.i;
    return a == b2;
  }
  if (kind != o.kind) return false;
  switch (kind) {
    case CellKind::Missing: return true;
    case CellKind::Text: return text == o.text;
    case CellKind::Flag: return b == o.b;
    default: return false;
  }
}

namespace {

const char* kind_name(ColumnKind k) {
  switch (k) {
    case ColumnKind::Text: return "text";
    case ColumnKind::Int: return "whole-number";
    case ColumnKind::Double: return "double";
    case ColumnKind::Flag: return "flag";
    case ColumnKind::Mixed: return "mixed";
  }
  return "?";
}

ColumnKind column_kind_of(CellKind k) {
  switch (k) {
    case CellKind::Text: return ColumnKind::Text;
    case CellKind::Int: return ColumnKind::Int;
    case CellKind::Double: return ColumnKind::Double;
    case CellKind::Flag: return ColumnKind::Flag;
    // push and set deal with a missing cell before they ask, so it never decides a column's kind.
    case CellKind::Missing: break;
  }
  return ColumnKind::Mixed;
}

}  // namespace

void Column::wrong_kind(ColumnKind wanted) const {
  throw Error("column '" + name + "' is a " + kind_name(kind_) + " column, not a " + kind_name(wanted) + " column");
}

void Column::no_missing_marks() const {
  throw Error("column '" + name + "' is a mixed column: its cells carry their own missing mark");
}

void Column::ensure_pool() {
  if (!pool_) pool_ = std::make_shared<TextPool>();
}

std::uint32_t Column::intern(std::string_view text) {
  expect_kind(ColumnKind::Text);
  ensure_pool();
  return pool_->intern(text);
}

bool Column::has_missing() const {
  if (kind_ == ColumnKind::Mixed) {
    for (const Cell& c : cells_)
      if (c.is_missing()) return true;
    return false;
  }
  // Marks can be present and all 0, for instance after set_text, so they must be looked through.
  for (auto m : missing_)
    if (m) return true;
  return false;
}

Cell Column::cell(std::size_t row) const {
  if (kind_ == ColumnKind::Mixed) return cells_[row];
  return view(row).to_cell();
}

// The cells are read while the old kind is still in place, and the name is moved out first,
// because the assignment replaces the whole column. The extra place is for the value that push
// adds next.
void Column::become_mixed() {
  std::vector<Cell> all;
  all.reserve(size() + 1);
  for (std::size_t r = 0; r < size(); ++r) all.push_back(cell(r));
  std::string keep_name = std::move(name);
  *this = Column(std::move(keep_name), ColumnKind::Mixed);
  cells_ = std::move(all);
}

void Column::append_missing(std::size_t n) {
  const std::size_t before = size();
  switch (kind_) {
    case ColumnKind::Mixed: cells_.resize(before + n); return;
    case ColumnKind::Text:
      ensure_pool();
      codes_.resize(before + n, pool_->intern({}));
      break;
    case ColumnKind::Int: ints_.resize(before + n); break;
    case ColumnKind::Double: doubles_.resize(before + n); break;
    case ColumnKind::Flag: flags_.resize(before + n); break;
  }
  // The first resize gives the earlier rows their marks if there were none, the second marks the
  // new rows: 3 present rows and 2 missing ones give 0 0 0 1 1.
  missing_.resize(before, 0);
  missing_.resize(before + n, 1);
}

void Column::push_missing() { append_missing(1); }

void Column::push(const Cell& c) {
  if (c.is_missing()) return push_missing();
  // Numbers are not converted either: a whole number pushed to a Double column makes it Mixed.
  if (kind_ != ColumnKind::Mixed && column_kind_of(c.kind) != kind_) become_mixed();
  switch (kind_) {
    case ColumnKind::Text:
      ensure_pool();
      codes_.push_back(pool_->intern(c.text));
      break;
    case ColumnKind::Int: ints_.push_back(c.i); break;
    case ColumnKind::Double: doubles_.push_back(c.d); break;
    case ColumnKind::Flag: flags_.push_back(c.b ? 1 : 0); break;
    case ColumnKind::Mixed: cells_.push_back(c); return;
  }
  if (!missing_.empty()) missing_.push_back(0);
}

void Column::push_text(std::string_view t) {
  if (kind_ != ColumnKind::Text) return push(Cell::of_text(std::string(t)));
  ensure_pool();
  codes_.push_back(pool_->intern(t));
  if (!missing_.empty()) missing_.push_back(0);
}

void Column::push_double(double v) {
  if (kind_ != ColumnKind::Double) return push(Cell::of_double(v));
  doubles_.push_back(v);
  if (!missing_.empty()) missing_.push_back(0);
}

void Column::push_flag(bool v) {
  if (kind_ != ColumnKind::Flag) return push(Cell::of_flag(v));
  flags_.push_back(v ? 1 : 0);
  if (!missing_.empty()) missing_.push_back(0);
}

void Column::set_missing(std::size_t row) {
  if (kind_ == ColumnKind::Mixed) {
    cells_[row] = Cell::missing();
    return;
  }
  // The old value stays under the mark until the row is set again.
  if (missing_.empty()) missing_.assign(size(), 0);
  missing_[row] = 1;
}

void Column::set_text(std::size_t row, std::string_view t) {
  // The right side of an assignment is evaluated first, so intern checks the kind before codes_ is
  // indexed.
  codes_[row] = intern(t);
  if (!missing_.empty()) missing_[row] = 0;
}

std::string_view Column::text_at(std::size_t row) const {
  if (kind_ == ColumnKind::Text && !is_missing(row)) return text(row);
  if (kind_ == ColumnKind::Mixed && cells_[row].kind == CellKind::Text) return cells_[row].text;
  throw Error("column '" + name + "': row " + std::to_string(row) + " holds no text");
}

// Unlike in text_at, a missing row is no error here; a number or a flag throws in both.
std::optional<std::string_view> Column::text_or_missing(std::size_t row) const {
  if (is_missing(row)) return std::nullopt;
  if (kind_ == ColumnKind::Text) return text(row);
  if (kind_ == ColumnKind::Mixed && cells_[row].kind == CellKind::Text) return std::string_view(cells_[row].text);
  throw Error("column '" + name + "': row " + std::to_string(row) + " holds no text");
}

// Picks rows in the order given, repeats allowed, and makes a missing row for kNoRow. From the
// whole numbers 10, 20, 30 the rows 2, kNoRow, 0 give 30, 0, 10 with the marks 0 1 0.
template <class Index>
Column Column::take(const std::vector<Index>& rows) const {
  constexpr Index kGap = static_cast<Index>(kNoRow);
  Column out(name, kind_);
  bool any_gap = false;
  // `blank()` gives the value of a gap; it is asked for at the first gap only.
  // The room is made first and filled by index: millions of rows a month.
  auto pick = [&](const auto& src, auto& dst, auto blank) {
    reserve_large(dst, rows.size());
    dst.resize(rows.size());
    auto* out = dst.data();
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const Index r = rows[i];
      if (r == kGap) {
        out[i] = blank();
        any_gap = true;
      } else {
        out[i] = src[r];
      }
    }
  };
  switch (kind_) {
    case ColumnKind::Text: {
      // The pool is shared, so codes can be copied as plain numbers. A gap may add the empty text
      // to the source's pool, which changes no existing code.
      out.pool_ = pool_ ? pool_ : std::make_shared<TextPool>();
      // Interning into a pool copied to be read would index all of its
      // texts: the empty text is interned only when a gap needs it.
      std::optional<std::uint32_t> empty;
      pick(codes_, out.codes_, [&] {
        if (!empty) empty = out.pool_->intern({});
        return *empty;
      });
      break;
    }
    case ColumnKind::Int: pick(ints_, out.ints_, [] { return std::int64_t{0}; }); break;
    case ColumnKind::Double: pick(doubles_, out.doubles_, [] { return 0.0; }); break;
    case ColumnKind::Flag: pick(flags_, out.flags_, [] { return std::uint8_t{0}; }); break;
    case ColumnKind::Mixed: pick(cells_, out.cells_, [] { return Cell::missing(); }); break;
  }
  if (kind_ != ColumnKind::Mixed && (!missing_.empty() || any_gap)) {
    out.missing_.resize(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
      out.missing_[i] = rows[i] == kGap ? 1 : (missing_.empty() ? 0 : missing_[rows[i]]);
  }
  return out;
}

// The template is defined here and not in a header, so another index type needs its own line to
// link.
template Column Column::take(const std::vector<std::size_t>& rows) const;
template Column Column::take(const std::vector<std::uint32_t>& rows) const;

void Column::set(std::size_t row, const Cell& c) {
  if (c.is_missing()) return set_missing(row);
  if (kind_ != ColumnKind::Mixed && column_kind_of(c.kind) != kind_) become_mixed();
  switch (kind_) {
    case ColumnKind::Text: set_text(row, c.text); return;
    case ColumnKind::Int: ints_[row] = c.i; break;
    case ColumnKind::Double: doubles_[row] = c.d; break;
    case ColumnKind::Flag: flags_[row] = c.b ? 1 : 0; break;
    case ColumnKind::Mixed: cells_[row] = c; return;
  }
  if (!missing_.empty()) missing_[row] = 0;
}

namespace {

template <class T>
void append_all(std::vector<T>& dst, const std::vector<T>& src) {
  dst.insert(dst.end(), src.begin(), src.end());
}

}  // namespace

// Columns of the same typed kind are joined vector by vector. Otherwise each cell goes through
// push, which makes a typed column Mixed at the first present value of another kind.
void Column::append(const Column& other) {
  if (other.kind_ != kind_ || kind_ == ColumnKind::Mixed) {
    for (std::size_t r = 0; r < other.size(); ++r) push(other.cell(r));
    return;
  }
  const std::size_t n = size(), m = other.size();
  switch (kind_) {
    case ColumnKind::Text:
      if (pool_ && pool_ != other.pool_ && m > 0) {
        // Different pools: re-code each distinct text of the other column once.
        std::vector<std::uint32_t> recode(other.pool_->size(), UINT32_MAX);
        codes_.reserve(n + m);
        for (std::uint32_t code : other.codes_) {
          // UINT32_MAX means not yet translated. With "b" in this pool and "a", "b" in the other,
          // the codes 0 1 0 become 1 0 1.
          if (recode[code] == UINT32_MAX) recode[code] = pool_->intern(other.pool_->at(code));
          codes_.push_back(recode[code]);
        }
      } else {
        // A column without a pool has no rows yet, so it can adopt the other's pool and codes
        // unchanged.
        if (!pool_) pool_ = other.pool_;
        append_all(codes_, other.codes_);
      }
      break;
    case ColumnKind::Int: append_all(ints_, other.ints_); break;
    case ColumnKind::Double: append_all(doubles_, other.doubles_); break;
    case ColumnKind::Flag: append_all(flags_, other.flags_); break;
    case ColumnKind::Mixed: break;
  }
  if (!missing_.empty() || !other.missing_.empty()) {
    // The old rows need their marks first: 2 rows without marks, joined by 2 with the marks 1 0,
    // give 0 0 1 0.
    missing_.resize(n, 0);
    if (other.missing_.empty()) missing_.resize(n + m, 0);
    else append_all(missing_, other.missing_);
  }
}

void Column::reserve(std::size_t n) {
  switch (kind_) {
    case ColumnKind::Text:
      reserve_large(codes_, n);
      break;
    case ColumnKind::Int:
      reserve_large(ints_, n);
      break;
    case ColumnKind::Double:
      reserve_large(doubles_, n);
      break;
    case ColumnKind::Flag: flags_.reserve(n); break;
    case ColumnKind::Mixed: cells_.reserve(n); break;
  }
}

// Equal texts share a code: "a", "b", "a" become 0 1 0.
Column Column::of_texts(std::string name, std::vector<std::string> values) {
  Column c(std::move(name), ColumnKind::Text);
  c.ensure_pool();
  c.codes_.reserve(values.size());
  for (const std::string& v : values) c.codes_.push_back(c.pool_->intern(v));
  return c;
}
// Takes the vector over without copying its values; no row is missing, and a NaN stays a value.
Column Column::of_doubles(std::string name, std::vector<double> values) {
  Column c(std::move(name), ColumnKind::Double);
  c.doubles_ = std::move(values);
  return c;
}
Column Column::of_flags(std::string name, std::vector<std::uint8_t> values) {
  Column c(std::move(name), ColumnKind::Flag);
  c.flags_ = std::move(values);
  return c;
}
Column Column::of_ints(std::string name, std::vector<std::int64_t> values) {
  Column c(std::move(name), ColumnKind::Int);
  c.ints_ = std::move(values);
  return c;
}

}  // namespace tarvek
