#include "output/report_csv.h"

#include <cstring>
#include <optional>
#include <vector>

#include "output/atomic_file.h"
#include "output/text_buffer.h"
#include "output/text_forms.h"
#include "table/error.h"
#include "table/number_text.h"

namespace tarvek {

namespace {

bool needs_quotes(std::string_view text) {
  for (char c : text)
    if (c == ';' || c == '"' || c == '\r' || c == '\n') return true;
  return false;
}

void append_quoted(std::string& out, std::string_view text) {
  out += '"';
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

void append_field(std::string& out, std::string_view text) {
  if (needs_quotes(text)) append_quoted(out, text);
  else out += text;
}

void append_field(TextBuffer& out, std::string_view text) {
  if (!needs_quotes(text)) return out.append(text);
  std::string quoted;
  append_quoted(quoted, text);
  out.append(quoted);
}

void append_int(TextBuffer& out, std::int64_t v) { out.advance_to(write_int_text(out.room(kIntTextRoom), v)); }

// Number texts hold digits, ',', 'e', signs or "inf": never a character that
// needs quotes.
void append_double(TextBuffer& out, double v) {
  out.advance_to(write_number_text(out.room(kNumberTextRoom), v, ','));
}

// One fixed eight-byte copy of the padded word instead of a copy of its length.
void append_flag(TextBuffer& out, bool v) {
  char* p = out.room(8);
  std::memcpy(p, v ? "True\0\0\0\0" : "False\0\0\0", 8);
  out.advance_to(p + (v ? 4 : 5));
}

// One cell of a mixed column, by the cell's own kind.
void append_cell(TextBuffer& out, const Cell& c) {
  switch (c.kind) {
    case CellKind::Missing: break;
    case CellKind::Text: append_field(out, c.text); break;
    case CellKind::Int: append_int(out, c.i); break;
    case CellKind::Double: append_double(out, c.d); break;
    case CellKind::Flag: append_flag(out, c.b); break;
  }
}

// The field of a text: the text itself, or its quoted copy in `built`.
std::string_view field_of(std::string_view text, std::string& built) {
  if (!needs_quotes(text)) return text;
  append_quoted(built, text);
  return built;
}

// The cells of one column, written by a form chosen once per column, so that
// the row loop reads the column's own storage without a kind switch per cell.
class ColumnWriter {
 public:
  explicit ColumnWriter(const Column& col) : at_(col.arrays()) {
    switch (col.kind()) {
      case ColumnKind::Text:
        form_ = Form::Text;
        texts_.emplace(col);
        break;
      case ColumnKind::Int:
        // A whole-number column with a gap cannot hold the gap as a whole
        // number, so the whole column is shown the way floating-point columns are.
        form_ = col.has_missing() ? Form::IntAsDouble : Form::Int;
        break;
      case ColumnKind::Double: form_ = Form::Double; break;
      case ColumnKind::Flag: form_ = Form::Flag; break;
      case ColumnKind::Mixed: form_ = Form::Mixed; break;
    }
  }

  // Appends the field of one row; a missing cell gives the empty field.
  void append(TextBuffer& out, std::size_t row) {
    if (at_.missing != nullptr && at_.missing[row] != 0) return;
    switch (form_) {
      case Form::Text: out.append(texts_->get(at_.codes[row], field_of)); break;
      case Form::Int: append_int(out, at_.ints[row]); break;
      case Form::IntAsDouble: append_double(out, static_cast<double>(at_.ints[row])); break;
      case Form::Double: append_double(out, at_.doubles[row]); break;
      case Form::Flag: append_flag(out, at_.flags[row] != 0); break;
      case Form::Mixed: append_cell(out, at_.cells[row]); break;
    }
  }

 private:
  enum class Form : std::uint8_t { Text, Int, IntAsDouble, Double, Flag, Mixed };
  Form form_ = Form::Mixed;
  ColumnArrays at_;
  std::optional<TextForms> texts_;  // Text only
};

}  // namespace

std::string csv_field(std::string_view text) {
  std::string out;
  append_field(out, text);
  return out;
}

namespace {

// Throws when a column or the label asked for does not have one cell per row.
void check_sizes(const Table& table, bool write_label) {
  const std::size_t rows = table.rows();
  if (write_label) {
    if (!table.label) throw Error("report table: no row label to write");
    if (table.label->values.size() != rows)
      throw Error("report table: row label '" + table.label->name + "' has " +
                  std::to_string(table.label->values.size()) + " values for " + std::to_string(rows) + " rows");
  }
  for (const Column& col : table.columns)
    if (col.size() != rows)
      throw Error("report table: column '" + col.name + "' has " + std::to_string(col.size()) + " cells for " +
                  std::to_string(rows) + " rows");
}

// Bytes of one field and its separator, as a guess by kind: a flag's word, an
// account-like text, an amount with rounding noise.
std::size_t field_estimate(ColumnKind kind) {
  switch (kind) {
    case ColumnKind::Flag: return 6;
    case ColumnKind::Int: return 8;
    case ColumnKind::Text:
    case ColumnKind::Mixed: return 12;
    case ColumnKind::Double: return 18;
  }
  return 12;
}

// Bytes of one line, for one reservation that spares most regrowth.
std::size_t line_estimate(const Table& table, bool write_label) {
  std::size_t bytes = 2 + (write_label ? 12 : 0);
  for (const Column& col : table.columns) bytes += field_estimate(col.kind());
  return bytes;
}

void append_report(TextBuffer& out, const Table& table, bool write_label) {
  const std::size_t rows = table.rows();
  if (write_label) append_field(out, table.label->name);
  for (std::size_t c = 0; c < table.cols(); ++c) {
    if (c > 0 || write_label) out.push_back(';');
    append_field(out, table.columns[c].name);
  }
  out.append("\r\n");

  std::vector<ColumnWriter> writers(table.columns.begin(), table.columns.end());
  for (std::size_t r = 0; r < rows; ++r) {
    if (write_label) append_field(out, table.label->values[r]);
    for (std::size_t c = 0; c < writers.size(); ++c) {
      if (c > 0 || write_label) out.push_back(';');
      writers[c].append(out, r);
    }
    out.append("\r\n");
  }
}

}  // namespace

std::string report_csv_text(const Table& table, bool write_label) {
  check_sizes(table, write_label);
  TextBuffer out({}, 64 + (table.rows() + 1) * line_estimate(table, write_label));
  append_report(out, table, write_label);
  return std::move(out).take();
}

void stream_report_csv(const Table& table, bool write_label, const TextSink& sink) {
  check_sizes(table, write_label);
  TextBuffer out(sink);
  append_report(out, table, write_label);
  out.finish();
}

void write_report_csv(const Table& table, const std::string& path, bool write_label) {
  write_file_atomically(path, [&](const TextSink& sink) { stream_report_csv(table, write_label, sink); });
}

}  // namespace tarvek
