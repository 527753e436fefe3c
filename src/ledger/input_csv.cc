#include "ledger/input_csv.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <deque>
#include <limits>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include <fast_float/fast_float.h>

#include "ledger/header_hint.h"
#include "table/error.h"
#include "table/huge_pages.h"
#include "table/names.h"

namespace tarvek {

std::string read_whole_file(const std::string& path) {
  auto fail = [&](int err) { return Error(path + ": cannot read: " + std::strerror(err)); };
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw fail(errno);
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    int err = errno;
    ::close(fd);
    throw fail(err);
  }
  // One byte more than the size, so that the read that meets the end of a
  // regular file finds room and the buffer need not grow.
  std::string buf(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 0) + 1, '\0');
  std::size_t used = 0;
  for (;;) {
    if (used == buf.size()) buf.resize(buf.size() * 2);
    ssize_t n = ::read(fd, buf.data() + used, buf.size() - used);
    if (n < 0) {
      if (errno == EINTR) continue;
      int err = errno;
      ::close(fd);
      throw fail(err);
    }
    if (n == 0) break;
    used += static_cast<std::size_t>(n);
  }
  ::close(fd);
  buf.resize(used);
  return buf;
}

namespace {

// ---- Reading and splitting ------------------------------------------------


bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Line ends within a stretch of a quoted field; CR LF is one.
std::size_t count_line_ends(const char* begin, const char* end) {
  std::size_t n = 0;
  for (const char* p = begin; p < end; ++p) {
    if (*p == '\r') ++n;
    else if (*p == '\n' && (p == begin || p[-1] != '\r')) ++n;
  }
  return n;
}

// ---- Numbers and missing words --------------------------------------------

struct NumberText {
  bool ok = false;
  bool whole = false;     // digits only: no comma, no exponent
  bool infinite = false;  // inf or infinity
  bool negative = false;
  std::string_view body;  // without blanks around and without a leading '+'
};

bool equals_ignoring_case(std::string_view s, std::string_view lower) {
  if (s.size() != lower.size()) return false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != lower[i]) return false;
  }
  return true;
}

// blanks, [+-], digits [',' digits], [(e|E) [+-] digits], blanks -- with at
// least one digit around the comma; or a signed inf/infinity in any case.
NumberText scan_number(std::string_view s) {
  NumberText t;
  std::size_t b = 0, e = s.size();
  while (b < e && is_blank(s[b])) ++b;
  while (e > b && is_blank(s[e - 1])) --e;
  if (b == e) return t;
  std::size_t i = b;
  if (s[i] == '+' || s[i] == '-') {
    t.negative = s[i] == '-';
    ++i;
  }
  // from_chars takes '-' but not '+'.
  std::size_t body_begin = s[b] == '+' ? b + 1 : b;
  t.body = s.substr(body_begin, e - body_begin);
  auto digits = [&] {
    std::size_t start = i;
    while (i < e && s[i] >= '0' && s[i] <= '9') ++i;
    return i - start;
  };
  std::size_t n = digits();
  bool whole = true;
  if (i < e && s[i] == ',') {
    ++i;
    n += digits();
    whole = false;
  }
  if (n == 0) {
    std::string_view word = s.substr(i, e - i);
    // The words stand alone after an optional sign: ",inf" is no number.
    if (i < e && whole && (equals_ignoring_case(word, "inf") || equals_ignoring_case(word, "infinity"))) {
      t.ok = true;
      t.infinite = true;
    }
    return t;
  }
  if (i < e && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < e && (s[i] == '+' || s[i] == '-')) ++i;
    if (digits() == 0) return t;
    whole = false;
  }
  t.ok = i == e;
  t.whole = whole;
  return t;
}

constexpr std::string_view kMissingWords[] = {
    "#N/A", "#N/A N/A", "#NA", "-1.#IND", "-1.#QNAN", "-NaN", "-nan", "1.#IND", "1.#QNAN",
    "<NA>", "N/A",      "NA",  "NULL",    "NaN",      "n/a",  "nan",  "null"};

bool is_missing_field(std::string_view s) {
  if (s.empty()) return true;
  if (s.size() > 8) return false;
  for (std::string_view w : kMissingWords)
    if (s == w) return true;
  return false;
}

double parse_double(const NumberText& t) {
  if (t.infinite) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    return t.negative ? -inf : inf;
  }
  double v = 0.0;
  fast_float::from_chars_advanced(t.body.data(), t.body.data() + t.body.size(), v,
                                  fast_float::parse_options{fast_float::chars_format::general, ','});
  return v;
}

// ---- Columns of one file --------------------------------------------------

// Empty names become "Unnamed: p"; a repeated name gets the first free
// suffix ".1", ".2", ... so that every column can be found by its own name.
std::vector<std::string> column_names(std::vector<std::string>& fields) {
  std::vector<std::string> names;
  names.reserve(fields.size());
  std::unordered_set<std::string> taken;
  std::unordered_map<std::string, std::size_t> next_suffix;
  for (std::size_t p = 0; p < fields.size(); ++p) {
    std::string name = fields[p].empty() ? "Unnamed: " + std::to_string(p) : std::move(fields[p]);
    if (taken.count(name) != 0) {
      std::size_t& k = next_suffix[name];
      if (k == 0) k = 1;
      std::string candidate;
      do {
        candidate = name + "." + std::to_string(k++);
      } while (taken.count(candidate) != 0);
      name = std::move(candidate);
    }
    taken.insert(name);
    names.push_back(std::move(name));
  }
  return names;
}

// ---- Join -----------------------------------------------------------------

bool is_amount_column(std::string_view name) {
  return name == names::kDebitAmount || name == names::kCreditAmount || name == names::kDebitQuantity ||
         name == names::kCreditQuantity;
}

bool is_number_kind(ColumnKind k) { return k == ColumnKind::Int || k == ColumnKind::Double; }

// parts[i] is the column in table i, or nullptr where the table lacks it.
ColumnKind joined_kind(const std::vector<Column*>& parts, std::string_view name) {
  bool absent = false, all_same = true, all_numbers = true;
  const Column* first = nullptr;
  for (const Column* c : parts) {
    if (c == nullptr) {
      absent = true;
      continue;
    }
    if (first == nullptr) first = c;
    if (c->kind() != first->kind()) all_same = false;
    if (!is_number_kind(c->kind())) all_numbers = false;
  }
  ColumnKind kind;
  if (all_same) kind = first->kind();
  else if (all_numbers) kind = ColumnKind::Double;
  else kind = ColumnKind::Mixed;
  // Rows of a file that lacks the column are missing, which whole numbers
  // cannot hold; amounts and quantities are doubles in any case.
  if (kind == ColumnKind::Int && (absent || is_amount_column(name))) kind = ColumnKind::Double;
  return kind;
}

void append_marks(Column& dst, std::size_t before, const std::vector<std::uint8_t>& marks, std::size_t n) {
  if (marks.empty()) {
    if (!dst.missing_marks().empty()) dst.mutable_missing().resize(before + n, 0);
    return;
  }
  std::vector<std::uint8_t>& missing = dst.mutable_missing();
  missing.resize(before, 0);
  missing.insert(missing.end(), marks.begin(), marks.end());
}

template <class T>
void move_append(std::vector<T>& dst, std::vector<T>& src) {
  dst.insert(dst.end(), std::make_move_iterator(src.begin()), std::make_move_iterator(src.end()));
}

// Appends the cells of src (taken apart) to dst, whose kind joined_kind chose.
void append_part(Column& dst, Column& src) {
  std::size_t before = dst.size(), n = src.size();
  if (dst.kind() == ColumnKind::Mixed) {
    std::vector<Cell>& cells = dst.mutable_cells();
    for (std::size_t r = 0; r < n; ++r) {
      if (src.kind() == ColumnKind::Mixed) cells.push_back(std::move(src.mutable_cells()[r]));
      else
        cells.push_back(src.cell(r));
    }
    return;
  }
  if (dst.kind() == ColumnKind::Double && src.kind() == ColumnKind::Int) {
    for (std::int64_t v : src.ints()) dst.mutable_doubles().push_back(static_cast<double>(v));
  } else {
    switch (dst.kind()) {
      case ColumnKind::Text:
        // Column::append re-codes the texts into dst's pool and appends the
        // missing marks itself.
        dst.append(src);
        return;
      case ColumnKind::Int: move_append(dst.mutable_ints(), src.mutable_ints()); break;
      case ColumnKind::Double: move_append(dst.mutable_doubles(), src.mutable_doubles()); break;
      case ColumnKind::Flag: move_append(dst.mutable_flags(), src.mutable_flags()); break;
      case ColumnKind::Mixed: break;
    }
  }
  append_marks(dst, before, src.missing_marks(), n);
}

}  // namespace

namespace {

std::size_t read_buffer_bytes = 1u << 20;

// State of a scan that may be fed the file in pieces.
struct ScanState {
  std::size_t line = 1;                 // physical line of the next byte
  std::vector<std::string_view> fields;
  std::deque<std::string> scratch;      // quoted fields; a deque keeps earlier ones in place
};

// Splits bytes into records and calls on_record(fields, line_no) for each
// record that is not blank. Unquoted fields are views into `bytes`; a quoted
// field is unescaped into scratch storage that lives until the next record.
// Unless at_eof, a record that may go on past the end of `bytes` is left for
// the next piece: the result is the number of bytes consumed.
template <class OnRecord>
std::size_t scan_records(std::string_view bytes, bool at_eof, ScanState& st, const std::string& path_for_errors,
                         OnRecord&& on_record) {
  // Bytes that end an unquoted field.
  static const auto stops = [] {
    std::array<bool, 256> s{};
    for (unsigned char c : {';', '\n', '\r'}) s[c] = true;
    return s;
  }();
  const char* p = bytes.data();
  const char* const end = p + bytes.size();
  std::vector<std::string_view>& fields = st.fields;
  // p stands on CR or LF; false when a CR ends the piece and an LF may follow.
  auto skip_line_end = [&] {
    if (*p == '\r' && p + 1 == end && !at_eof) return false;
    if (*p == '\r' && p + 1 < end && p[1] == '\n') ++p;
    ++p;
    ++st.line;
    return true;
  };
  while (p < end) {
    const char* const record_start = p;
    const std::size_t record_line = st.line;
    const char* q = p;
    while (q < end && is_blank(*q)) ++q;
    if (q == end) {
      if (at_eof) return bytes.size();
      return static_cast<std::size_t>(record_start - bytes.data());
    }
    if (*q == '\n' || *q == '\r') {
      p = q;
      if (!skip_line_end()) return static_cast<std::size_t>(record_start - bytes.data());
      continue;
    }
    fields.clear();
    std::size_t quoted = 0;
    bool complete = true;
    for (;;) {
      if (p < end && *p == '"') {
        if (quoted == st.scratch.size()) st.scratch.emplace_back();
        std::string& f = st.scratch[quoted++];
        f.clear();
        ++p;
        for (;;) {
          const char* quote = static_cast<const char*>(std::memchr(p, '"', static_cast<std::size_t>(end - p)));
          if (quote == nullptr) {
            if (!at_eof) {
              complete = false;
              break;
            }
            throw Error(path_for_errors + ": line " + std::to_string(record_line) + ": quoted field not closed");
          }
          f.append(p, quote);
          st.line += count_line_ends(p, quote);
          p = quote + 1;
          if (p == end && !at_eof) {  // an escaped quote may follow
            complete = false;
            break;
          }
          if (p < end && *p == '"') {
            f.push_back('"');
            ++p;
            continue;
          }
          break;
        }
        if (!complete) break;
        // Whatever follows the closing quote up to the separator belongs to
        // the field as written.
        const char* start = p;
        while (p < end && !stops[static_cast<unsigned char>(*p)]) ++p;
        f.append(start, p);
        fields.emplace_back(f);
      } else {
        const char* start = p;
        while (p < end && !stops[static_cast<unsigned char>(*p)]) ++p;
        fields.emplace_back(start, static_cast<std::size_t>(p - start));
      }
      if (p < end && *p == ';') {
        ++p;
        continue;
      }
      break;
    }
    if (complete && p == end && !at_eof) complete = false;  // the line may go on
    if (complete && p < end && !skip_line_end()) complete = false;
    if (!complete) {
      st.line = record_line;
      return static_cast<std::size_t>(record_start - bytes.data());
    }
    on_record(fields, record_line);
  }
  return bytes.size();
}

// Scans a whole text held in memory.
template <class OnRecord>
void scan_records(std::string_view bytes, const std::string& path_for_errors, OnRecord&& on_record) {
  ScanState st;
  scan_records(bytes, true, st, path_for_errors, on_record);
}

// Scans a file through one reused buffer; `on_first_piece` sees the first
// piece before any record (to size the columns).
template <class OnFirstPiece, class OnRecord>
void scan_file(const std::string& path, OnFirstPiece&& on_first_piece, OnRecord&& on_record) {
  auto fail = [&](int err) { return Error(path + ": cannot read: " + std::strerror(err)); };
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw fail(errno);
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat info {};
  if (::fstat(fd, &info) != 0) throw fail(errno);
  thread_local std::string buffer;  // reused from file to file
  if (buffer.size() != read_buffer_bytes) buffer.assign(read_buffer_bytes, '\0');
  std::size_t have = 0;
  bool eof = false, first = true;
  ScanState st;
  while (true) {
    while (!eof && have < buffer.size()) {
      ssize_t n = ::read(fd, buffer.data() + have, buffer.size() - have);
      if (n < 0) {
        if (errno == EINTR) continue;
        throw fail(errno);
      }
      if (n == 0) eof = true;
      have += static_cast<std::size_t>(n);
    }
    std::string_view piece(buffer.data(), have);
    if (first) {
      on_first_piece(piece, static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 0));
      first = false;
    }
    std::size_t used = scan_records(piece, eof, st, path, on_record);
    if (eof) return;
    if (used == 0 && have == buffer.size()) buffer.resize(buffer.size() * 2);  // a record longer than the buffer
    std::memmove(buffer.data(), buffer.data() + used, have - used);
    have -= used;
  }
}

// Builds a text column; a run of equal texts (an account's rows often stand
// together) is interned once.
class TextColumnBuilder {
 public:
  TextColumnBuilder(std::string name, std::size_t rows, bool missing_words)
      : column_(std::move(name), ColumnKind::Text), missing_words_(missing_words) {
    column_.reserve(rows);
  }
  void push(std::string_view s) {
    if (missing_words_ && is_missing_field(s)) {
      if (column_.missing_marks().empty()) column_.mutable_missing().assign(column_.size(), 0);
      column_.push_missing();
      return;
    }
    if (!has_last_ || s != last_) {
      last_code_ = column_.intern(s);
      last_ = column_.text_of_code(last_code_);
      has_last_ = true;
    }
    column_.mutable_codes().push_back(last_code_);
    if (!column_.missing_marks().empty()) column_.mutable_missing().push_back(0);
  }
  // Goes on appending to a column of the rows read so far.
  explicit TextColumnBuilder(Column existing) : column_(std::move(existing)), missing_words_(false) {
  }
  Column take() { return std::move(column_); }
  void truncate(std::size_t rows) {
    column_.mutable_codes().resize(rows);
    if (!column_.missing_marks().empty()) column_.mutable_missing().resize(rows);
  }

 private:
  Column column_;
  bool missing_words_;
  bool has_last_ = false;
  std::string_view last_;
  std::uint32_t last_code_ = 0;
};

// Builds an inferred column as its cells come: whole numbers without a
// missing cell give Int, numbers and missing cells give Double. The first
// cell that is neither makes it a text column, whose texts are gathered by a
// second pass over the file.
class NumberColumnBuilder {
 public:
  NumberColumnBuilder(std::size_t rows, bool never_int) : int_column_(!never_int) {
    doubles_.reserve(rows);
    prefer_huge_pages(doubles_);
    if (int_column_) ints_.reserve(rows);
  }
  // Goes on appending doubles to a Double column of the rows read so far;
  // a text cell then leaves that column as it was.
  explicit NumberColumnBuilder(Column existing)
      : doubles_(std::move(existing.mutable_doubles())), missing_(std::move(existing.mutable_missing())), int_column_(false),
        base_(doubles_.size()) {}
  bool is_text() const { return is_text_; }
  void push(std::string_view s) {
    if (is_text_) return;
    NumberText t = scan_number(s);
    if (!t.ok) {
      if (!is_missing_field(s)) {
        is_text_ = true;
        doubles_.resize(base_);
        if (missing_.size() > base_) missing_.resize(base_);
        if (base_ == 0) {
          doubles_ = {};
          missing_ = {};
        }
        ints_ = {};
        return;
      }
      if (missing_.empty()) missing_.assign(doubles_.size(), 0);
      missing_.push_back(1);
      doubles_.push_back(0.0);
      no_ints();
      return;
    }
    if (!missing_.empty()) missing_.push_back(0);
    if (t.whole && int_column_) {
      std::int64_t v = 0;
      auto res = std::from_chars(t.body.data(), t.body.data() + t.body.size(), v);
      if (res.ec == std::errc()) {
        ints_.push_back(v);
        doubles_.push_back(v == 0 && t.negative ? -0.0 : static_cast<double>(v));
        return;
      }
      no_ints();  // beyond 64 bits: the column is read as doubles
    }
    if (!t.whole) no_ints();
    doubles_.push_back(parse_double(t));
  }
  Column take(std::string name) {
    if (int_column_) {
      return Column::of_ints(std::move(name), std::move(ints_));
    }
    Column c = Column::of_doubles(std::move(name), std::move(doubles_));
    c.mutable_missing() = std::move(missing_);
    return c;
  }

 private:
  void no_ints() {
    if (!int_column_) return;
    int_column_ = false;
    ints_ = {};
  }
  std::vector<double> doubles_;
  std::vector<std::int64_t> ints_;
  std::vector<std::uint8_t> missing_;
  bool int_column_;
  std::size_t base_ = 0;
  bool is_text_ = false;
};

}  // namespace

void set_read_buffer_size(std::size_t bytes) { read_buffer_bytes = bytes < 1 ? 1 : bytes; }

void split_csv_records(std::string_view bytes, const std::string& path_for_errors,
                       const std::function<void(std::vector<std::string>& fields, std::size_t line_no)>& on_record) {
  std::vector<std::string> strings;
  scan_records(bytes, path_for_errors, [&](const std::vector<std::string_view>& fields, std::size_t line_no) {
    strings.resize(fields.size());
    for (std::size_t i = 0; i < fields.size(); ++i) strings[i].assign(fields[i]);
    on_record(strings, line_no);
  });
}

namespace {

void require_columns(const std::vector<std::string>& names, const std::vector<std::string>& required,
                     const std::string& path) {
  std::string lacking;
  for (const std::string& name : required)
    if (std::find(names.begin(), names.end(), name) == names.end()) lacking += (lacking.empty() ? "" : ", ") + name;
  if (!lacking.empty()) throw Error(path + ": the header lacks " + lacking + header_hint(names));
}

// Reads one file; with `append_to`, a file whose header names the same
// columns in the same order, read as text where those are text and as
// doubles where the columns must be doubles, is parsed straight into the
// columns of `append_to` (`*appended` tells). Otherwise `append_to` stays
// as it was and the file's own table is returned.
Table read_file(const std::string& path, const InputOptions& options, Table* append_to, bool* appended) {
  // Columns are sized from the line density of the first piece.
  std::size_t expected_rows = 0;
  auto estimate_rows = [&](std::string_view piece, std::size_t file_size) {
    std::size_t lines = static_cast<std::size_t>(std::count(piece.begin(), piece.end(), '\n')) + 1;
    expected_rows = piece.empty() ? 0 : lines * file_size / piece.size() + 16;
    // Room for further files: lines differ in length from file to file, and
    // room that is never written costs address space only.
    if (options.reserve_bytes > file_size && !piece.empty())
      expected_rows = 2 * lines * options.reserve_bytes / piece.size() + 16;
  };

  std::vector<std::string> names;
  bool have_header = false;
  std::size_t ncols = 0, ntext = 0;
  std::vector<TextColumnBuilder> text_columns;
  std::vector<NumberColumnBuilder> number_columns;  // the inferred columns
  bool appending = false;
  std::size_t base_rows = 0;

  scan_file(path, estimate_rows, [&](const std::vector<std::string_view>& fields, std::size_t line_no) {
    if (!have_header) {
      have_header = true;
      std::vector<std::string> header(fields.begin(), fields.end());
      names = column_names(header);
      require_columns(names, options.required, path);
      ncols = names.size();
      ntext = std::min(options.text_columns, ncols);
      const auto& forced = options.always_double;
      if (append_to && append_to->names() == names) {
        bool fits = true;
        for (std::size_t c = 0; c < ncols; ++c) {
          bool is_forced = std::find(forced.begin(), forced.end(), names[c]) != forced.end();
          ColumnKind kind = append_to->columns[c].kind();
          fits = fits && (c < ntext ? kind == ColumnKind::Text : is_forced && kind == ColumnKind::Double);
        }
        if (fits) {
          base_rows = append_to->rows();
          for (std::size_t c = 0; c < ntext; ++c) text_columns.emplace_back(std::move(append_to->columns[c]));
          for (std::size_t c = ntext; c < ncols; ++c) number_columns.emplace_back(std::move(append_to->columns[c]));
          appending = true;
          return;
        }
      }
      for (std::size_t c = 0; c < ntext; ++c) text_columns.emplace_back(names[c], expected_rows, false);
      for (std::size_t c = ntext; c < ncols; ++c) {
        bool never_int = std::find(forced.begin(), forced.end(), names[c]) != forced.end();
        number_columns.emplace_back(expected_rows, never_int);
      }
      return;
    }
    const std::size_t found = fields.size();
    if (found > ncols)
      throw Error(path + ": line " + std::to_string(line_no) + ": expected " + std::to_string(ncols) +
                  " fields, found " + std::to_string(found));
    for (std::size_t c = 0; c < ntext; ++c) text_columns[c].push(c < found ? fields[c] : std::string_view());
    for (std::size_t c = ntext; c < ncols; ++c)
      number_columns[c - ntext].push(c < found ? fields[c] : std::string_view());
  });
  if (!have_header) throw Error(path + ": no columns (the file is empty or blank)");

  if (appending) {
    // The rows read so far get their columns back; a number column that met
    // a text in this file leaves the file to the general join.
    bool all_numbers = true;
    for (const NumberColumnBuilder& b : number_columns) all_numbers = all_numbers && !b.is_text();
    for (std::size_t c = 0; c < ntext; ++c) {
      if (!all_numbers) text_columns[c].truncate(base_rows);
      append_to->columns[c] = text_columns[c].take();
    }
    for (std::size_t c = ntext; c < ncols; ++c) append_to->columns[c] = number_columns[c - ntext].take(names[c]);
    if (!all_numbers) {
      for (std::size_t c = ntext; c < ncols; ++c) {
        Column& col = append_to->columns[c];
        col.mutable_doubles().resize(base_rows);
        if (!col.missing_marks().empty()) col.mutable_missing().resize(base_rows);
      }
      return read_file(path, options, nullptr, appended);
    }
    *appended = true;
    return Table();
  }

  // Inferred columns that met a text: their texts, from a second pass.
  std::vector<std::size_t> texts_of;
  std::vector<TextColumnBuilder> inferred_texts;
  for (std::size_t c = ntext; c < ncols; ++c)
    if (number_columns[c - ntext].is_text()) {
      texts_of.push_back(c);
      inferred_texts.emplace_back(names[c], expected_rows, true);
    }
  if (!texts_of.empty()) {
    bool header = true;
    scan_file(path, [](std::string_view, std::size_t) {}, [&](const std::vector<std::string_view>& fields, std::size_t) {
      if (header) {
        header = false;
        return;
      }
      for (std::size_t i = 0; i < texts_of.size(); ++i)
        inferred_texts[i].push(texts_of[i] < fields.size() ? fields[texts_of[i]] : std::string_view());
    });
  }

  Table table;
  table.columns.reserve(ncols);
  for (std::size_t c = 0; c < ntext; ++c) table.columns.push_back(text_columns[c].take());
  std::size_t next_text = 0;
  for (std::size_t c = ntext; c < ncols; ++c) {
    if (number_columns[c - ntext].is_text()) table.columns.push_back(inferred_texts[next_text++].take());
    else table.columns.push_back(number_columns[c - ntext].take(names[c]));
  }
  return table;
}

}  // namespace

Table read_input_csv(const std::string& path, const InputOptions& options) {
  return read_file(path, options, nullptr, nullptr);
}

Table read_translation_file(const std::string& path) {
  InputOptions options;
  options.text_columns = 200;
  return read_input_csv(path, options);
}

namespace {
InputOptions balance_options(std::size_t reserve_bytes) {
  InputOptions options;
  options.reserve_bytes = reserve_bytes;
  options.text_columns = 2;
  // A file without its key columns would join as rows of no account and no
  // period, which drop out of every month without a word.
  options.required = {std::string(names::kDealerAccount), std::string(names::kBookkeepPeriod)};
  options.always_double = {std::string(names::kDebitAmount), std::string(names::kCreditAmount),
                           std::string(names::kDebitQuantity), std::string(names::kCreditQuantity)};
  return options;
}
}  // namespace

Table read_balance_file(const std::string& path, std::size_t reserve_bytes) {
  return read_input_csv(path, balance_options(reserve_bytes));
}

Table join_balance_tables(std::vector<Table> tables) {
  // Column list: first appearance wins the place.
  std::vector<std::string> order;
  std::unordered_map<std::string, std::size_t> index;
  for (const Table& t : tables)
    for (const Column& c : t.columns)
      if (index.emplace(c.name, order.size()).second) order.push_back(c.name);

  // parts[j][i]: column j in table i, or nullptr.
  std::vector<std::vector<Column*>> parts(order.size(), std::vector<Column*>(tables.size(), nullptr));
  // Counted before any column is taken apart.
  std::vector<std::size_t> rows(tables.size());
  std::size_t total_rows = 0;
  for (std::size_t i = 0; i < tables.size(); ++i) {
    rows[i] = tables[i].rows();
    total_rows += rows[i];
    for (Column& c : tables[i].columns) {
      Column*& slot = parts[index.at(c.name)][i];
      if (slot == nullptr) slot = &c;  // a repeated name in one table: the first counts
    }
  }

  Table out;
  out.columns.reserve(order.size());
  for (std::size_t j = 0; j < order.size(); ++j) {
    Column col(order[j], joined_kind(parts[j], order[j]));
    std::size_t i = 0;
    // The first file's column is taken over whole when its kind stays.
    if (Column* first = parts[j][0]; first != nullptr && first->kind() == col.kind()) {
      col = std::move(*first);
      i = 1;
    }
    if (i < tables.size()) col.reserve(total_rows);
    for (; i < tables.size(); ++i) {
      if (parts[j][i] != nullptr) {
        append_part(col, *parts[j][i]);
        *parts[j][i] = Column();  // its memory goes back at once, not when the join ends
      } else {
        col.append_missing(rows[i]);
      }
    }
    out.columns.push_back(std::move(col));
  }
  return out;
}

Table read_balance_rows(const std::vector<std::string>& paths, std::vector<std::size_t>* rows_per_file) {
  if (paths.empty()) throw Error("no balance file data/GuV_Bilanz_Salden*.csv: nothing to join");
  // The first file's columns get room for the rows of all files, and each
  // further file is joined on as soon as it is read: no column is copied
  // into a larger one, and only one file's own table is held at a time.
  // Joining one file after the other gives the same table as joining all
  // at once (the kind rules combine pairwise).
  std::size_t total_bytes = 0;
  for (const std::string& p : paths) {
    struct stat info {};
    if (::stat(p.c_str(), &info) == 0 && info.st_size > 0) total_bytes += static_cast<std::size_t>(info.st_size);
  }
  Table rows;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    Table file;
    if (i > 0) {
      // A file with the same columns is read straight into the rows.
      bool appended = false;
      std::size_t before = rows.rows();
      file = read_file(paths[i], balance_options(0), &rows, &appended);
      if (appended) {
        if (rows_per_file) rows_per_file->push_back(rows.rows() - before);
        continue;
      }
    } else {
      file = read_balance_file(paths[i], total_bytes);
    }
    if (rows_per_file) rows_per_file->push_back(file.rows());
    if (i == 0) {
      rows = std::move(file);
    } else {
      std::vector<Table> pair;
      pair.push_back(std::move(rows));
      pair.push_back(std::move(file));
      rows = join_balance_tables(std::move(pair));
    }
  }
  if (paths.size() == 1) {
    std::vector<Table> one;
    one.push_back(std::move(rows));
    rows = join_balance_tables(std::move(one));
  }
  return rows;
}

std::vector<std::string> list_balance_files(const std::string& data_dir) {
  std::vector<std::string> out;
  DIR* dir = ::opendir(data_dir.c_str());
  if (dir == nullptr) {
    if (errno == ENOENT || errno == ENOTDIR) return out;
    throw Error(data_dir + ": cannot list: " + std::strerror(errno));
  }
  constexpr std::string_view prefix = "guv_bilanz_salden", suffix = ".csv";
  while (const dirent* e = ::readdir(dir)) {
    std::string_view name = e->d_name;
    if (name.size() < prefix.size() + suffix.size()) continue;
    if (!equals_ignoring_case(name.substr(0, prefix.size()), prefix)) continue;
    if (!equals_ignoring_case(name.substr(name.size() - suffix.size()), suffix)) continue;
    out.push_back(data_dir + "/" + std::string(name));
  }
  ::closedir(dir);
  return out;
}

}  // namespace tarvek
