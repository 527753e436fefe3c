#include "table/table.h"

#include <sys/mman.h>

#include <cmath>

namespace tarvek {

void prefer_huge_pages(const void* data, std::size_t bytes) {
  constexpr std::uintptr_t kHuge = 2u << 20;
  if (bytes < 2 * kHuge) return;
  std::uintptr_t begin = reinterpret_cast<std::uintptr_t>(data);
  std::uintptr_t first = (begin + kHuge - 1) & ~(kHuge - 1);
  std::uintptr_t last = (begin + bytes) & ~(kHuge - 1);
  if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

std::uint32_t TextPool::intern(std::string_view text) {
  auto it = index_.find(text);
  if (it != index_.end()) return it->second;
  std::uint32_t code = static_cast<std::uint32_t>(texts_.size());
  const std::string& stored = texts_.emplace_back(text);
  index_.emplace(std::string_view(stored), code);
  return code;
}

namespace {
void ensure_pool(Column& c) {
  if (!c.pool) c.pool = std::make_shared<TextPool>();
}
}  // namespace

bool Cell::operator==(const Cell& o) const {
  auto numeric = [](const Cell& c) { return c.kind == CellKind::Int || c.kind == CellKind::Double; };
  if (numeric(*this) && numeric(o)) {
    double a = kind == CellKind::Int ? static_cast<double>(i) : d;
    double b2 = o.kind == CellKind::Int ? static_cast<double>(o.i) : o.d;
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

bool Column::has_missing() const {
  if (kind == ColumnKind::Mixed) {
    for (const Cell& c : cells)
      if (c.is_missing()) return true;
    return false;
  }
  for (auto m : missing)
    if (m) return true;
  return false;
}

Cell Column::cell(std::size_t row) const {
  if (kind == ColumnKind::Mixed) return cells[row];
  if (is_missing(row)) return Cell::missing();
  switch (kind) {
    case ColumnKind::Text: return Cell::of_text(std::string(text(row)));
    case ColumnKind::Int: return Cell::of_int(ints[row]);
    case ColumnKind::Double: return Cell::of_double(doubles[row]);
    case ColumnKind::Flag: return Cell::of_flag(flags[row] != 0);
    case ColumnKind::Mixed: break;
  }
  return Cell::missing();
}

namespace {
ColumnKind column_kind_of(CellKind k) {
  switch (k) {
    case CellKind::Text: return ColumnKind::Text;
    case CellKind::Int: return ColumnKind::Int;
    case CellKind::Double: return ColumnKind::Double;
    case CellKind::Flag: return ColumnKind::Flag;
    case CellKind::Missing: break;
  }
  return ColumnKind::Mixed;
}
}  // namespace

void Column::push_missing() {
  std::size_t n = size();
  if (kind == ColumnKind::Mixed) {
    cells.push_back(Cell::missing());
    return;
  }
  if (missing.size() < n) missing.resize(n, 0);
  switch (kind) {
    case ColumnKind::Text:
      ensure_pool(*this);
      codes.push_back(pool->intern({}));
      break;
    case ColumnKind::Int: ints.push_back(0); break;
    case ColumnKind::Double: doubles.push_back(0.0); break;
    case ColumnKind::Flag: flags.push_back(0); break;
    case ColumnKind::Mixed: break;
  }
  missing.push_back(1);
}

void Column::push(const Cell& c) {
  if (c.is_missing()) return push_missing();
  if (kind != ColumnKind::Mixed && column_kind_of(c.kind) != kind) {
    // Turn into a mixed column, keeping every cell as it was.
    std::vector<Cell> all;
    all.reserve(size() + 1);
    for (std::size_t r = 0; r < size(); ++r) all.push_back(cell(r));
    codes.clear();
    pool.reset();
    ints.clear();
    doubles.clear();
    flags.clear();
    missing.clear();
    cells = std::move(all);
    kind = ColumnKind::Mixed;
  }
  switch (kind) {
    case ColumnKind::Text:
      ensure_pool(*this);
      codes.push_back(pool->intern(c.text));
      break;
    case ColumnKind::Int: ints.push_back(c.i); break;
    case ColumnKind::Double: doubles.push_back(c.d); break;
    case ColumnKind::Flag: flags.push_back(c.b ? 1 : 0); break;
    case ColumnKind::Mixed: cells.push_back(c); return;
  }
  if (!missing.empty()) missing.push_back(0);
}

void Column::push_text(std::string_view t) {
  if (kind != ColumnKind::Text) return push(Cell::of_text(std::string(t)));
  ensure_pool(*this);
  codes.push_back(pool->intern(t));
  if (!missing.empty()) missing.push_back(0);
}

void Column::push_double(double v) {
  if (kind != ColumnKind::Double) return push(Cell::of_double(v));
  doubles.push_back(v);
  if (!missing.empty()) missing.push_back(0);
}

void Column::push_flag(bool v) {
  if (kind != ColumnKind::Flag) return push(Cell::of_flag(v));
  flags.push_back(v ? 1 : 0);
  if (!missing.empty()) missing.push_back(0);
}

void Column::push_double_or_missing(std::optional<double> v) {
  if (v) push_double(*v);
  else push_missing();
}

void Column::set_missing(std::size_t row) {
  if (kind == ColumnKind::Mixed) {
    cells[row] = Cell::missing();
    return;
  }
  if (missing.empty()) missing.assign(size(), 0);
  missing[row] = 1;
}

void Column::set_text(std::size_t row, std::string_view t) {
  ensure_pool(*this);
  codes[row] = pool->intern(t);
  if (!missing.empty()) missing[row] = 0;
}

std::string_view Column::text_at(std::size_t row) const {
  if (kind == ColumnKind::Text && !is_missing(row)) return text(row);
  if (kind == ColumnKind::Mixed && cells[row].kind == CellKind::Text) return cells[row].text;
  throw Error("column '" + name + "': row " + std::to_string(row) + " holds no text");
}

std::optional<std::string_view> Column::text_or_missing(std::size_t row) const {
  if (is_missing(row)) return std::nullopt;
  if (kind == ColumnKind::Text) return text(row);
  if (kind == ColumnKind::Mixed && cells[row].kind == CellKind::Text) return std::string_view(cells[row].text);
  throw Error("column '" + name + "': row " + std::to_string(row) + " holds no text");
}

template <class Index>
Column Column::take(const std::vector<Index>& rows) const {
  constexpr Index kGap = static_cast<Index>(kNoRow);
  Column out(name, kind);
  bool any_gap = false;
  auto pick = [&](const auto& src, auto& dst, auto blank) {
    dst.reserve(rows.size());
    prefer_huge_pages(dst);
    for (Index r : rows) {
      if (r == kGap) {
        dst.push_back(blank);
        any_gap = true;
      } else {
        dst.push_back(src[r]);
      }
    }
  };
  switch (kind) {
    case ColumnKind::Text:
      out.pool = pool ? pool : std::make_shared<TextPool>();
      pick(codes, out.codes, out.pool->intern({}));
      break;
    case ColumnKind::Int: pick(ints, out.ints, std::int64_t{0}); break;
    case ColumnKind::Double: pick(doubles, out.doubles, 0.0); break;
    case ColumnKind::Flag: pick(flags, out.flags, std::uint8_t{0}); break;
    case ColumnKind::Mixed: pick(cells, out.cells, Cell::missing()); break;
  }
  if (kind != ColumnKind::Mixed && (!missing.empty() || any_gap)) {
    out.missing.reserve(rows.size());
    for (Index r : rows) out.missing.push_back(r == kGap ? 1 : (missing.empty() ? 0 : missing[r]));
  }
  return out;
}

template Column Column::take(const std::vector<std::size_t>& rows) const;
template Column Column::take(const std::vector<std::uint32_t>& rows) const;

void Column::set(std::size_t row, const Cell& c) {
  if (c.is_missing()) return set_missing(row);
  if (kind != ColumnKind::Mixed && column_kind_of(c.kind) != kind) {
    std::vector<Cell> all;
    all.reserve(size());
    for (std::size_t r = 0; r < size(); ++r) all.push_back(cell(r));
    *this = Column(name, ColumnKind::Mixed);
    cells = std::move(all);
  }
  switch (kind) {
    case ColumnKind::Text: set_text(row, c.text); return;
    case ColumnKind::Int: ints[row] = c.i; break;
    case ColumnKind::Double: doubles[row] = c.d; break;
    case ColumnKind::Flag: flags[row] = c.b ? 1 : 0; break;
    case ColumnKind::Mixed: cells[row] = c; return;
  }
  if (!missing.empty()) missing[row] = 0;
}

void Column::append(const Column& other) {
  if (other.kind == kind && kind == ColumnKind::Text && pool && pool != other.pool && other.size() > 0) {
    // Different pools: re-code each distinct text of the other column once.
    ensure_pool(*this);
    std::vector<std::uint32_t> recode(other.pool->size(), UINT32_MAX);
    std::size_t n = size();
    codes.reserve(n + other.size());
    for (std::uint32_t code : other.codes) {
      if (recode[code] == UINT32_MAX) recode[code] = pool->intern(other.pool->at(code));
      codes.push_back(recode[code]);
    }
    if (!missing.empty() || !other.missing.empty()) {
      missing.resize(n, 0);
      if (other.missing.empty()) missing.resize(n + other.size(), 0);
      else missing.insert(missing.end(), other.missing.begin(), other.missing.end());
    }
    return;
  }
  if (other.kind == kind && kind != ColumnKind::Mixed) {
    std::size_t n = size(), m = other.size();
    switch (kind) {
      case ColumnKind::Text:
        if (!pool) pool = other.pool;
        codes.insert(codes.end(), other.codes.begin(), other.codes.end());
        break;
      case ColumnKind::Int: ints.insert(ints.end(), other.ints.begin(), other.ints.end()); break;
      case ColumnKind::Double: doubles.insert(doubles.end(), other.doubles.begin(), other.doubles.end()); break;
      case ColumnKind::Flag: flags.insert(flags.end(), other.flags.begin(), other.flags.end()); break;
      case ColumnKind::Mixed: break;
    }
    if (!missing.empty() || !other.missing.empty()) {
      missing.resize(n, 0);
      if (other.missing.empty()) missing.resize(n + m, 0);
      else missing.insert(missing.end(), other.missing.begin(), other.missing.end());
    }
    return;
  }
  for (std::size_t r = 0; r < other.size(); ++r) push(other.cell(r));
}

void Column::reserve(std::size_t n) {
  switch (kind) {
    case ColumnKind::Text: codes.reserve(n); prefer_huge_pages(codes); break;
    case ColumnKind::Int: ints.reserve(n); prefer_huge_pages(ints); break;
    case ColumnKind::Double: doubles.reserve(n); prefer_huge_pages(doubles); break;
    case ColumnKind::Flag: flags.reserve(n); break;
    case ColumnKind::Mixed: cells.reserve(n); break;
  }
}

Column Column::of_texts(std::string name, std::vector<std::string> values) {
  Column c(std::move(name), ColumnKind::Text);
  c.pool = std::make_shared<TextPool>();
  c.codes.reserve(values.size());
  for (const std::string& v : values) c.codes.push_back(c.pool->intern(v));
  return c;
}
Column Column::of_doubles(std::string name, std::vector<double> values) {
  Column c(std::move(name), ColumnKind::Double);
  c.doubles = std::move(values);
  return c;
}
Column Column::of_flags(std::string name, std::vector<std::uint8_t> values) {
  Column c(std::move(name), ColumnKind::Flag);
  c.flags = std::move(values);
  return c;
}
Column Column::of_ints(std::string name, std::vector<std::int64_t> values) {
  Column c(std::move(name), ColumnKind::Int);
  c.ints = std::move(values);
  return c;
}

Column* Table::find(std::string_view name) {
  for (Column& c : columns)
    if (c.name == name) return &c;
  return nullptr;
}
const Column* Table::find(std::string_view name) const {
  for (const Column& c : columns)
    if (c.name == name) return &c;
  return nullptr;
}
Column& Table::at(std::string_view name, std::string_view what) {
  return const_cast<Column&>(static_cast<const Table*>(this)->at(name, what));
}
const Column& Table::at(std::string_view name, std::string_view what) const {
  if (const Column* c = find(name)) return *c;
  std::string msg = "missing column '" + std::string(name) + "'";
  if (!what.empty()) msg += " in " + std::string(what);
  throw Error(msg);
}

std::vector<std::string> Table::names() const {
  std::vector<std::string> out;
  for (const Column& c : columns) out.push_back(c.name);
  return out;
}

template <class Index>
Table Table::take(const std::vector<Index>& rows) const {
  Table out;
  for (const Column& c : columns) out.columns.push_back(c.take(rows));
  if (label) {
    RowLabel l{label->name, {}};
    l.values.reserve(rows.size());
    for (Index r : rows) l.values.push_back(label->values[r]);
    out.label = std::move(l);
  }
  return out;
}

template Table Table::take(const std::vector<std::size_t>& rows) const;
template Table Table::take(const std::vector<std::uint32_t>& rows) const;

Table Table::filter(const std::vector<std::uint8_t>& keep) const {
  std::vector<std::size_t> rows;
  for (std::size_t r = 0; r < keep.size(); ++r)
    if (keep[r]) rows.push_back(r);
  return take(rows);
}

void Table::add(Column c) {
  if (!columns.empty() && c.size() != rows())
    throw Error("column '" + c.name + "' has " + std::to_string(c.size()) + " cells, table has " +
                std::to_string(rows()) + " rows");
  columns.push_back(std::move(c));
}

std::string size_text(std::size_t rows, std::size_t cols) {
  std::string out = "(";
  out += std::to_string(rows);
  out += ", ";
  out += std::to_string(cols);
  out += ')';
  return out;
}
std::string size_text(const Table& t) { return size_text(t.rows(), t.cols()); }

}  // namespace tarvek
