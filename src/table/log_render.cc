#include "table/log_render.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "table/number_text.h"

namespace tarvek {

std::string size_text(std::size_t rows, std::size_t cols) {
  std::string out = "(";
  out += std::to_string(rows);
  out += ", ";
  out += std::to_string(cols);
  out += ')';
  return out;
}
std::string size_text(const Table& t) { return size_text(t.rows(), t.cols()); }


namespace {

constexpr std::size_t kShownAtEachEnd = 5;

// A line break inside a field would split its row over two lines.
std::string one_line(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c == '\n' || c == '\r') c = ' ';
  return out;
}

std::string fixed_text(double x, int decimals) {
  if (std::isnan(x)) return "NA";
  if (std::isinf(x)) return x > 0 ? "inf" : "-inf";
  // Rounded from the exact binary value, as printf's "%.*f" does; room for
  // the 309 digits of the largest double, a sign and the point.
  std::string out(312 + static_cast<std::size_t>(decimals), '\0');
  auto res = std::to_chars(out.data(), out.data() + out.size(), x, std::chars_format::fixed, decimals);
  out.resize(static_cast<std::size_t>(res.ptr - out.data()));
  return out;
}

std::string cell_text(const CellView& c, int decimals) {
  switch (c.kind) {
    case CellKind::Missing: return "NA";
    case CellKind::Text: return one_line(c.text);
    case CellKind::Int: return std::to_string(c.i);
    case CellKind::Double: return fixed_text(c.d, decimals);
    case CellKind::Flag: return c.b ? "True" : "False";
  }
  return "NA";
}

std::string join(const std::vector<std::string>& parts, std::string_view sep) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i) out += sep;
    out += parts[i];
  }
  return out;
}

std::string empty_table_text(const Table& t) {
  std::string out = "Empty table (0 rows), columns:";
  if (!t.columns.empty()) {
    out += ' ';
    out += one_line(join(t.names(), ", "));
  }
  return out;
}

// The rows to show: all, or the first and last few when `shortened`.
std::vector<std::size_t> shown_rows(std::size_t rows, bool shortened) {
  std::vector<std::size_t> shown;
  if (shortened) {
    for (std::size_t r = 0; r < kShownAtEachEnd; ++r) shown.push_back(r);
    for (std::size_t r = rows - kShownAtEachEnd; r < rows; ++r) shown.push_back(r);
  } else {
    shown.reserve(rows);
    for (std::size_t r = 0; r < rows; ++r) shown.push_back(r);
  }
  return shown;
}

// The texts of the shown cells by column, the label column first; each
// column holds its header, then the shown rows.
using Fields = std::vector<std::vector<std::string>>;

Fields shown_fields(const Table& t, const std::vector<std::size_t>& shown, int decimals,
                    std::string_view column_axis) {
  Fields fields(t.cols() + 1);
  std::string label_header = t.label ? t.label->name : std::string();
  if (!column_axis.empty()) {
    label_header += '/';
    label_header += column_axis;
  }
  fields[0].push_back(one_line(label_header));
  for (std::size_t r : shown)
    fields[0].push_back(t.label ? one_line(t.label->values[r]) : std::to_string(r));
  for (std::size_t c = 0; c < t.cols(); ++c) {
    const Column& col = t.columns[c];
    auto& f = fields[c + 1];
    f.reserve(shown.size() + 1);
    f.push_back(one_line(col.name));
    for (std::size_t r : shown) f.push_back(cell_text(col.view(r), decimals));
  }
  return fields;
}

std::vector<std::size_t> field_widths(const Fields& fields) {
  std::vector<std::size_t> widths;
  for (const auto& f : fields) {
    std::size_t w = 0;
    for (const auto& x : f) w = std::max(w, x.size());
    widths.push_back(w);
  }
  return widths;
}

// Line i: the label column left-aligned, every other column after two
// spaces, right-aligned.
std::string aligned_line(const Fields& fields, const std::vector<std::size_t>& widths, std::size_t i) {
  std::string out = fields[0][i];
  if (fields.size() > 1) out.append(widths[0] - fields[0][i].size(), ' ');
  for (std::size_t c = 1; c < fields.size(); ++c) {
    out += "  ";
    out.append(widths[c] - fields[c][i].size(), ' ');
    out += fields[c][i];
  }
  return out;
}

}  // namespace

std::string render_table(const Table& t, const RenderSettings& s, std::string_view column_axis) {
  const std::size_t rows = t.rows();
  if (rows == 0) return empty_table_text(t);
  // The shortened form only pays off when it hides a row.
  const bool shortened = rows > s.max_rows && rows > 2 * kShownAtEachEnd;
  const std::vector<std::size_t> shown = shown_rows(rows, shortened);
  const int decimals = s.float_decimals < 0 ? 0 : s.float_decimals;
  const Fields fields = shown_fields(t, shown, decimals, column_axis);
  const std::vector<std::size_t> widths = field_widths(fields);

  std::string out = aligned_line(fields, widths, 0);
  for (std::size_t i = 1; i <= shown.size(); ++i) {
    out += '\n';
    out += aligned_line(fields, widths, i);
    if (shortened && i == kShownAtEachEnd) out += "\n...";
  }
  if (shortened)
    out += "\n\n(" + std::to_string(rows) + " rows, " + std::to_string(t.cols()) + " columns)";
  return out;
}

std::string render_number(double x) {
  if (std::isnan(x)) return "nan";
  return number_text(x, '.');
}

std::string render_names(const std::vector<std::string>& names) {
  std::string out = "[";
  out += join(names, ", ");
  out += ']';
  return out;
}

}  // namespace tarvek
