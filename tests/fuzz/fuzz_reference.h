// A plain reference model of the input dialect for the fuzz targets (record
// splitting, column names, the number grammar and the kind of inferred
// columns) written straight from the dialect's rules, and the comparison of
// a table read with the one the model expects. The model is deliberately
// naive -- one character at a time, no shared code with the reader -- so that
// a disagreement points at one of the two.
#pragma once

#include <algorithm>
#include <charconv>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_common.h"
#include "table/table.h"

namespace fuzz {

// ---- Records --------------------------------------------------------------

struct Record {
  std::vector<std::string> fields;
  std::size_t line = 0;  // physical line on which the record starts
};

inline bool is_blank_char(char c) { return c == ' ' || c == '\t'; }

// Reads a quoted field from its opening quote at s[i] into `field`, past its
// closing quote; `line` counts the line ends inside. False when the quote is
// not closed.
inline bool reference_quoted(std::string_view s, std::size_t& i, std::size_t& line, std::string& field) {
  const std::size_t n = s.size();
  ++i;
  for (;;) {
    if (i >= n) return false;
    char c = s[i];
    if (c == '"') {
      if (i + 1 < n && s[i + 1] == '"') {
        field += '"';
        i += 2;
        continue;
      }
      ++i;
      return true;
    }
    if (c == '\n') ++line;
    if (c == '\r') {
      ++line;
      if (i + 1 < n && s[i + 1] == '\n') {
        field += "\r\n";
        i += 2;
        continue;
      }
    }
    field += c;
    ++i;
  }
}

// Splits bytes of the input dialect into records. False when a quoted field
// is not closed.
inline bool reference_split(std::string_view s, std::vector<Record>& out) {
  out.clear();
  const std::size_t n = s.size();
  std::size_t i = 0, line = 1;
  auto at_line_end = [&](std::size_t k) { return k < n && (s[k] == '\r' || s[k] == '\n'); };
  auto eat_line_end = [&] {
    if (s[i] == '\r' && i + 1 < n && s[i + 1] == '\n') ++i;
    ++i;
    ++line;
  };
  while (i < n) {
    std::size_t j = i;
    while (j < n && is_blank_char(s[j])) ++j;
    if (j == n) break;  // trailing blanks: no record
    if (at_line_end(j)) {
      i = j;
      eat_line_end();
      continue;
    }
    Record rec;
    rec.line = line;
    for (;;) {
      std::string field;
      if (i < n && s[i] == '"' && !reference_quoted(s, i, line, field)) return false;
      while (i < n && s[i] != ';' && s[i] != '\r' && s[i] != '\n') field += s[i++];
      rec.fields.push_back(std::move(field));
      if (i < n && s[i] == ';') {
        ++i;
        continue;
      }
      break;
    }
    if (i < n) eat_line_end();
    out.push_back(std::move(rec));
  }
  return true;
}

// Column names from the header fields: an empty name is "Unnamed: p", a
// taken name gets the first free ".1", ".2", ...
inline std::vector<std::string> reference_names(const std::vector<std::string>& header) {
  std::vector<std::string> names;
  std::set<std::string> taken;
  for (std::size_t p = 0; p < header.size(); ++p) {
    std::string name = header[p].empty() ? "Unnamed: " + std::to_string(p) : header[p];
    if (taken.count(name) != 0) {
      for (std::size_t k = 1;; ++k) {
        std::string candidate = name + "." + std::to_string(k);
        if (taken.count(candidate) == 0) {
          name = candidate;
          break;
        }
      }
    }
    taken.insert(name);
    names.push_back(name);
  }
  return names;
}

// ---- Cells of inferred columns ---------------------------------------------

enum class Class { Missing, Number, Text };

struct Classified {
  Class cls = Class::Text;
  bool whole = false;      // digits only, no comma, no exponent
  bool fits_int = false;   // whole and within 64 bits
  std::int64_t int_value = 0;
  double value = 0.0;      // the number, for Number
};

inline bool is_missing_word(std::string_view s) {
  static const char* const words[] = {"#N/A", "#N/A N/A", "#NA", "-1.#IND", "-1.#QNAN", "-NaN",
                                      "-nan", "1.#IND", "1.#QNAN", "<NA>", "N/A", "NA",
                                      "NULL", "NaN", "n/a", "nan", "null"};
  if (s.empty()) return true;
  for (const char* w : words)
    if (s == w) return true;
  return false;
}

inline bool all_digits(std::string_view s) {
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

inline std::string lower_ascii(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// One cell under the number grammar: blanks, [+-], digits [',' digits]
// (digits on at least one side), [(e|E) [+-] digits], blanks; or a signed
// inf/infinity in any letter case. The value comes from the C library's
// strtod on the same number written with a point.
inline Classified classify(std::string_view cell) {
  Classified out;
  std::size_t b = 0, e = cell.size();
  while (b < e && is_blank_char(cell[b])) ++b;
  while (e > b && is_blank_char(cell[e - 1])) --e;
  std::string_view t = cell.substr(b, e - b);
  bool negative = false;
  std::string_view rest = t;
  if (!rest.empty() && (rest[0] == '+' || rest[0] == '-')) {
    negative = rest[0] == '-';
    rest.remove_prefix(1);
  }
  bool number = false;
  std::string c_text = negative ? "-" : "";
  std::string lower = lower_ascii(rest);
  if (!t.empty() && (lower == "inf" || lower == "infinity")) {
    number = true;
    c_text += "inf";
  } else if (!t.empty()) {
    std::size_t epos = rest.find_first_of("eE");
    std::string_view mant = rest.substr(0, epos);
    std::string_view expo = epos == std::string_view::npos ? std::string_view() : rest.substr(epos + 1);
    std::size_t comma = mant.find(',');
    std::string_view left = mant.substr(0, comma);
    std::string_view right = comma == std::string_view::npos ? std::string_view() : mant.substr(comma + 1);
    bool mant_ok = all_digits(left) && all_digits(right) && (!left.empty() || !right.empty());
    bool expo_ok = true;
    if (epos != std::string_view::npos) {
      std::string_view d = expo;
      if (!d.empty() && (d[0] == '+' || d[0] == '-')) d.remove_prefix(1);
      expo_ok = !d.empty() && all_digits(d);
    }
    if (mant_ok && expo_ok) {
      number = true;
      out.whole = comma == std::string_view::npos && epos == std::string_view::npos;
      c_text += std::string(left) + "." + std::string(right);
      if (epos != std::string_view::npos) c_text += "e" + std::string(expo);
    }
  }
  if (!number) {
    out.cls = is_missing_word(cell) ? Class::Missing : Class::Text;
    return out;
  }
  out.cls = Class::Number;
  out.value = std::strtod(c_text.c_str(), nullptr);
  if (out.whole) {
    std::string digits = (negative ? "-" : "") + std::string(rest);
    auto res = std::from_chars(digits.data(), digits.data() + digits.size(), out.int_value);
    out.fits_int = res.ec == std::errc() && res.ptr == digits.data() + digits.size();
  }
  return out;
}

// ---- Expected tables --------------------------------------------------------

struct ExpectedColumn {
  std::string name;
  tarvek::ColumnKind kind = tarvek::ColumnKind::Text;
  std::vector<tarvek::Cell> cells;
};

inline const char* kind_name(tarvek::ColumnKind k) {
  switch (k) {
    case tarvek::ColumnKind::Text: return "Text";
    case tarvek::ColumnKind::Int: return "Int";
    case tarvek::ColumnKind::Double: return "Double";
    case tarvek::ColumnKind::Flag: return "Flag";
    case tarvek::ColumnKind::Mixed: return "Mixed";
  }
  return "?";
}

// An inferred column from its fields: whole numbers without a missing cell
// are Int (unless never_int, or one lies beyond 64 bits), numbers and missing
// cells Double, anything else a text column whose missing words stay missing.
inline ExpectedColumn infer_expected(std::string name, const std::vector<std::string>& fields, bool never_int) {
  using tarvek::Cell;
  ExpectedColumn col;
  col.name = std::move(name);
  std::vector<Classified> cls;
  cls.reserve(fields.size());
  bool any_text = false, any_missing = false, all_int = true;
  for (const std::string& f : fields) {
    cls.push_back(classify(f));
    const Classified& c = cls.back();
    if (c.cls == Class::Text) any_text = true;
    if (c.cls == Class::Missing) any_missing = true;
    if (c.cls != Class::Number || !c.fits_int) all_int = false;
  }
  if (any_text) {
    col.kind = tarvek::ColumnKind::Text;
    for (std::size_t r = 0; r < fields.size(); ++r)
      col.cells.push_back(cls[r].cls == Class::Missing ? Cell::missing() : Cell::of_text(fields[r]));
  } else if (!never_int && all_int && !any_missing) {
    col.kind = tarvek::ColumnKind::Int;
    for (const Classified& c : cls) col.cells.push_back(Cell::of_int(c.int_value));
  } else {
    col.kind = tarvek::ColumnKind::Double;
    for (const Classified& c : cls)
      col.cells.push_back(c.cls == Class::Missing ? Cell::missing() : Cell::of_double(c.value));
  }
  return col;
}

// The table a file should give, or false when reading it should fail.
// `required`: names the header must hold.
inline bool expected_table(std::string_view bytes, std::size_t text_columns,
                           const std::vector<std::string>& always_double, std::vector<ExpectedColumn>& out,
                           const std::vector<std::string>& required = {}) {
  out.clear();
  std::vector<Record> records;
  if (!reference_split(bytes, records) || records.empty()) return false;
  std::vector<std::string> names = reference_names(records[0].fields);
  for (const std::string& r : required)
    if (std::find(names.begin(), names.end(), r) == names.end()) return false;
  const std::size_t ncols = names.size();
  std::vector<std::vector<std::string>> fields(ncols);
  for (std::size_t r = 1; r < records.size(); ++r) {
    const auto& f = records[r].fields;
    if (f.size() > ncols) return false;
    for (std::size_t c = 0; c < ncols; ++c) fields[c].push_back(c < f.size() ? f[c] : std::string());
  }
  for (std::size_t c = 0; c < ncols; ++c) {
    if (c < text_columns) {
      ExpectedColumn col;
      col.name = names[c];
      for (const std::string& s : fields[c]) col.cells.push_back(tarvek::Cell::of_text(s));
      out.push_back(std::move(col));
      continue;
    }
    bool never_int = false;
    for (const std::string& n : always_double) never_int = never_int || n == names[c];
    out.push_back(infer_expected(names[c], fields[c], never_int));
  }
  return true;
}

inline bool same_double(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

inline std::string cell_text(const tarvek::Cell& c) {
  using tarvek::CellKind;
  switch (c.kind) {
    case CellKind::Missing: return "missing";
    case CellKind::Text: return "text " + show(c.text);
    case CellKind::Int: return "int " + std::to_string(c.i);
    case CellKind::Double: {
      char buf[64];
      std::snprintf(buf, sizeof buf, "double %.17g", c.d);
      return buf;
    }
    case CellKind::Flag: return c.b ? "flag True" : "flag False";
  }
  return "?";
}

// Same kind and same value; doubles bit for bit (so -0.0 is not 0.0).
inline bool same_cell(const tarvek::Cell& a, const tarvek::Cell& b) {
  using tarvek::CellKind;
  if (a.kind != b.kind) return false;
  switch (a.kind) {
    case CellKind::Missing: return true;
    case CellKind::Text: return a.text == b.text;
    case CellKind::Int: return a.i == b.i;
    case CellKind::Double: return same_double(a.d, b.d);
    case CellKind::Flag: return a.b == b.b;
  }
  return false;
}

// The storage of a column agrees with its kind and size.
inline void check_column_shape(const tarvek::Column& c, std::size_t rows, const std::string& what) {
  using tarvek::ColumnKind;
  check(c.size() == rows, what + ": column " + show(c.name) + " has " + std::to_string(c.size()) + " cells for " +
                              std::to_string(rows) + " rows");
  check(c.missing_marks().empty() || c.missing_marks().size() == rows,
        what + ": column " + show(c.name) + " has " + std::to_string(c.missing_marks().size()) + " missing marks for " +
            std::to_string(rows) + " rows");
}

inline void compare_table(const tarvek::Table& t, const std::vector<ExpectedColumn>& want, const std::string& what) {
  check(t.cols() == want.size(),
        what + ": " + std::to_string(t.cols()) + " columns, expected " + std::to_string(want.size()));
  check(!t.label.has_value(), what + ": unexpected row label");
  const std::size_t rows = want.empty() ? 0 : want[0].cells.size();
  for (std::size_t c = 0; c < want.size(); ++c) {
    const tarvek::Column& col = t.columns[c];
    const ExpectedColumn& w = want[c];
    const std::string at = what + ": column " + std::to_string(c);
    check(col.name == w.name, at + " named " + show(col.name) + ", expected " + show(w.name));
    check(col.kind() == w.kind,
          at + " " + show(w.name) + " is " + kind_name(col.kind()) + ", expected " + kind_name(w.kind));
    check_column_shape(col, rows, what);
    for (std::size_t r = 0; r < rows; ++r) {
      tarvek::Cell got = col.cell(r);
      check(same_cell(got, w.cells[r]), at + " " + show(w.name) + " row " + std::to_string(r) + ": got " +
                                            cell_text(got) + ", expected " + cell_text(w.cells[r]));
    }
  }
}

}  // namespace fuzz
