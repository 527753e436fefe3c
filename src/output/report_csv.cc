#include "output/report_csv.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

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

// The most bytes that the field of a text takes: every byte a quote, which
// is doubled, between two quotes.
std::size_t widest_field(std::size_t text_bytes) { return 2 + 2 * text_bytes; }

// Writes the field of `text` at `p`, which has room for widest_field of it;
// returns its end.
char* write_field(char* p, std::string_view text) {
  if (!needs_quotes(text)) {
    std::memcpy(p, text.data(), text.size());
    return p + text.size();
  }
  *p++ = '"';
  for (char c : text) {
    if (c == '"') *p++ = '"';
    *p++ = c;
  }
  *p++ = '"';
  return p;
}

// Appends the field of `text` to `out`.
void append_field(std::string& out, std::string_view text) {
  const std::size_t used = out.size();
  out.resize(used + widest_field(text.size()));
  out.resize(static_cast<std::size_t>(write_field(out.data() + used, text) - out.data()));
}

void append_field(TextBuffer& out, std::string_view text) {
  out.advance_to(write_field(out.room(widest_field(text.size())), text));
}

// Number texts hold digits, ',', 'e', signs or "inf": never a character that
// needs quotes.
char* write_double(char* p, double v) { return write_number_text(p, v, ','); }

// One fixed eight-byte copy of the padded word instead of a copy of its length.
char* write_flag(char* p, bool v) {
  std::memcpy(p, v ? "True\0\0\0\0" : "False\0\0\0", 8);
  return p + (v ? 4 : 5);
}
constexpr std::size_t kFlagRoom = 8;

// The room for a cell of a mixed column, by the cell's own kind.
std::size_t widest_cell(const Cell& c) {
  switch (c.kind) {
    case CellKind::Missing: return 0;
    case CellKind::Text: return widest_field(c.text.size());
    case CellKind::Int: return kIntTextRoom;
    case CellKind::Double: return kNumberTextRoom;
    case CellKind::Flag: return kFlagRoom;
  }
  return 0;
}

// One cell of a mixed column, by the cell's own kind.
char* write_cell(char* p, const Cell& c) {
  switch (c.kind) {
    case CellKind::Missing: return p;
    case CellKind::Text: return write_field(p, c.text);
    case CellKind::Int: return write_int_text(p, c.i);
    case CellKind::Double: return write_double(p, c.d);
    case CellKind::Flag: return write_flag(p, c.b);
  }
  return p;
}

// The field of a text: the text itself, or its quoted copy in `built`.
std::string_view field_of(std::string_view text, std::string& built) {
  if (!needs_quotes(text)) return text;
  append_field(built, text);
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
        widest_ = widest_field(col.pool() ? col.pool()->longest() : 0);
        break;
      case ColumnKind::Int:
        // A whole-number column with a gap cannot hold the gap as a whole
        // number, so the whole column is shown the way floating-point columns are.
        form_ = col.has_missing() ? Form::IntAsDouble : Form::Int;
        widest_ = col.has_missing() ? kNumberTextRoom : kIntTextRoom;
        break;
      case ColumnKind::Double:
        form_ = Form::Double;
        widest_ = kNumberTextRoom;
        break;
      case ColumnKind::Flag:
        form_ = Form::Flag;
        widest_ = kFlagRoom;
        break;
      case ColumnKind::Mixed:
        form_ = Form::Mixed;
        for (std::size_t r = 0; r < col.size(); ++r) widest_ = std::max(widest_, widest_cell(at_.cells[r]));
        break;
    }
  }

  // The most bytes that write() puts down for a row.
  std::size_t widest() const { return widest_; }

  // Writes the field of one row at `p`, which has room for widest() bytes,
  // and returns its end; a missing cell gives the empty field.
  char* write(char* p, std::size_t row) {
    if (at_.missing != nullptr && at_.missing[row] != 0) return p;
    switch (form_) {
      case Form::Text: {
        const std::string_view field = texts_->get(at_.codes[row], field_of);
        std::memcpy(p, field.data(), field.size());
        return p + field.size();
      }
      case Form::Int: return write_int_text(p, at_.ints[row]);
      case Form::IntAsDouble: return write_double(p, static_cast<double>(at_.ints[row]));
      case Form::Double: return write_double(p, at_.doubles[row]);
      case Form::Flag: return write_flag(p, at_.flags[row] != 0);
      case Form::Mixed: return write_cell(p, at_.cells[row]);
    }
    return p;
  }

 private:
  enum class Form : std::uint8_t { Text, Int, IntAsDouble, Double, Flag, Mixed };
  Form form_ = Form::Mixed;
  ColumnArrays at_;
  std::optional<TextForms> texts_;  // Text only
  std::size_t widest_ = 0;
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

  // Room for the longest line a row can make is made once per row, so that
  // the fields are written without a check each.
  std::vector<ColumnWriter> writers(table.columns.begin(), table.columns.end());
  std::size_t label_room = 0;
  if (write_label)
    for (const std::string& value : table.label->values) label_room = std::max(label_room, widest_field(value.size()));
  std::size_t line_room = label_room + writers.size() + 2;  // the separators and the line end
  for (const ColumnWriter& w : writers) line_room += w.widest();
  for (std::size_t r = 0; r < rows; ++r) {
    char* p = out.room(line_room);
    if (write_label) p = write_field(p, table.label->values[r]);
    for (std::size_t c = 0; c < writers.size(); ++c) {
      if (c > 0 || write_label) *p++ = ';';
      p = writers[c].write(p, r);
    }
    *p++ = '\r';
    *p++ = '\n';
    out.advance_to(p);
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

}  // namespace tarvek
