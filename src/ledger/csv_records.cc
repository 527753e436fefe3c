#include "ledger/csv_records.h"

#include <array>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/folder.h"
#include "table/error.h"
#include "table/table.h"

namespace tarvek {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Bytes that end an unquoted field.
constexpr std::array<bool, 256> kStops = [] {
  std::array<bool, 256> s{};
  for (unsigned char c : {';', '\n', '\r'}) s[c] = true;
  return s;
}();

// Bit i set: the byte at p + i ends an unquoted field.
unsigned stop_bits16(const char* p) {
#if defined(__SSE2__)
  const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i stops = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(b, _mm_set1_epi8(';')),
                                                  _mm_cmpeq_epi8(b, _mm_set1_epi8('\n'))),
                                     _mm_cmpeq_epi8(b, _mm_set1_epi8('\r')));
  return static_cast<unsigned>(_mm_movemask_epi8(stops));
#else
  unsigned bits = 0;
  for (unsigned i = 0; i < 16; ++i) bits |= unsigned{kStops[static_cast<unsigned char>(p[i])]} << i;
  return bits;
#endif
}

// Sixteen bytes at a time while they are there: a field is a few bytes and
// most end within the first block.
const char* unquoted_end(const char* p, const char* end) {
  for (; end - p >= 16; p += 16)
    if (const unsigned bits = stop_bits16(p)) return p + std::countr_zero(bits);
  while (p < end && !kStops[static_cast<unsigned char>(*p)]) ++p;
  return p;
}

// Line ends within a stretch of a quoted field; CR LF is one.
std::size_t count_line_ends(const char* begin, const char* end) {
  std::size_t n = 0;
  for (const char* p = begin; p < end; ++p) {
    if (*p == '\r') ++n;
    else if (*p == '\n' && (p == begin || p[-1] != '\r')) ++n;
  }
  return n;
}

}  // namespace

void RecordScanner::start_piece(std::string_view piece, bool at_eof) {
  begin_ = pos_ = piece.data();
  end_ = begin_ + piece.size();
  at_eof_ = at_eof;
}

bool RecordScanner::skip_line_end(const char*& p) {
  if (*p == '\r' && p + 1 == end_ && !at_eof_) return false;
  if (*p == '\r' && p + 1 < end_ && p[1] == '\n') ++p;
  ++p;
  ++line_;
  return true;
}

// Out of line: quoted fields are rare, and their state would weigh on the
// loop of every record.
[[gnu::noinline]] bool RecordScanner::quoted_field(const char*& p, std::size_t& quoted, std::size_t record_line) {
  if (quoted == scratch_.size()) scratch_.emplace_back();
  std::string& f = scratch_[quoted++];
  f.clear();
  ++p;
  for (;;) {
    const char* quote = static_cast<const char*>(std::memchr(p, '"', static_cast<std::size_t>(end_ - p)));
    if (quote == nullptr) {
      if (!at_eof_) return false;
      throw Error(platform::shown_path(path_) + ": line " + std::to_string(record_line) + ": quoted field not closed");
    }
    f.append(p, quote);
    line_ += count_line_ends(p, quote);
    p = quote + 1;
    if (p == end_ && !at_eof_) return false;  // an escaped quote may follow
    if (p < end_ && *p == '"') {
      f.push_back('"');
      ++p;
      continue;
    }
    break;
  }
  // Whatever follows the closing quote up to the separator belongs to the
  // field as written.
  const char* start = p;
  p = unquoted_end(p, end_);
  f.append(start, p);
  add_field(f);
  return true;
}

// The stops of one 16-byte block serve all the fields that end in it, so a
// record of short fields costs a few loads rather than a step per byte. The
// end, the fields' room and their count are locals: the stores of the
// fields could otherwise alias the members and force reloads per field.
inline void RecordScanner::unquoted_fields(const char*& p) {
  const char* const end = end_;
  std::string_view* out = fields_.data();
  std::size_t n = count_, room = fields_.size();
  auto add = [&](const char* from, const char* to) {
    if (n == room) [[unlikely]] {
      fields_.resize(2 * n + 8);
      out = fields_.data();
      room = fields_.size();
    }
    out[n++] = std::string_view(from, static_cast<std::size_t>(to - from));
  };
  const char* start = p;
  const char* block = p;
  if (end - block < 16) {
    p = unquoted_end(p, end);
    add(start, p);
    count_ = n;
    return;
  }
  unsigned bits = stop_bits16(block);
  for (;;) {
    while (bits == 0) {
      block += 16;
      if (end - block < 16) {
        p = unquoted_end(block, end);
        add(start, p);
        count_ = n;
        return;
      }
      bits = stop_bits16(block);
    }
    const char* stop = block + std::countr_zero(bits);
    bits &= bits - 1;
    add(start, stop);
    // The caller goes on past the separator when a quoted field follows.
    if (*stop != ';' || stop + 1 == end || stop[1] == '"') {
      p = stop;
      count_ = n;
      return;
    }
    start = stop + 1;
  }
}

// Inlined into next(): one call per record, millions of records.
[[gnu::always_inline]] inline bool RecordScanner::scan_fields(const char*& p, std::size_t record_line) {
  count_ = 0;
  std::size_t quoted = 0;
  for (;;) {
    if (p < end_ && *p == '"') {
      if (!quoted_field(p, quoted, record_line)) return false;
    } else {
      unquoted_fields(p);
    }
    if (p < end_ && *p == ';') {
      ++p;
      continue;
    }
    break;
  }
  if (p == end_ && !at_eof_) return false;  // the line may go on
  return p == end_ || skip_line_end(p);
}

bool RecordScanner::next() {
  const char* p = pos_;
  while (p < end_) {
    const char* const record_start = p;
    const std::size_t record_line = line_;
    const char* q = p;
    while (q < end_ && is_blank(*q)) ++q;
    if (q == end_) {  // blanks to the end: a blank line, or the start of a record
      pos_ = at_eof_ ? end_ : record_start;
      return false;
    }
    if (*q == '\n' || *q == '\r') {
      p = q;
      if (skip_line_end(p)) continue;
      pos_ = record_start;
      return false;
    }
    if (!scan_fields(p, record_line)) {
      line_ = record_line;
      pos_ = record_start;
      return false;
    }
    pos_ = p;
    record_line_ = record_line;
    return true;
  }
  pos_ = p;
  return false;
}

std::size_t RecordScanner::skip_plain_records() {
  std::size_t records = 0;
  const char* p = pos_;
  for (;;) {
    const void* nl = std::memchr(p, '\n', static_cast<std::size_t>(end_ - p));
    if (nl == nullptr) break;  // the line may go on past the piece
    const char* const next_line = static_cast<const char*>(nl) + 1;
    const char* stop = next_line - 1;
    if (stop > p && stop[-1] == '\r') --stop;
    const std::size_t length = static_cast<std::size_t>(stop - p);
    // A quote may begin a field that goes on past the line, and a lone CR
    // ends one: those lines are for next().
    if (std::memchr(p, '"', length) != nullptr || std::memchr(p, '\r', length) != nullptr) break;
    while (p < stop && is_blank(*p)) ++p;
    records += p < stop;
    ++line_;
    p = next_line;
  }
  pos_ = p;
  return records;
}

FileRecords::FileRecords(const std::string& path, std::size_t buffer_bytes)
    : file_(path, buffer_bytes), scanner_(path) {
  first_piece_ = file_.fill();
  scanner_.start_piece(first_piece_, file_.at_eof());
}

bool FileRecords::next_piece() {
  do {
    if (file_.at_eof()) return false;
    file_.consume(scanner_.consumed());
    const std::string_view piece = file_.fill();  // before at_eof(), which the fill may set
    scanner_.start_piece(piece, file_.at_eof());
  } while (!scanner_.next());
  return true;
}

std::uint64_t FileRecords::count_rest() {
  std::uint64_t records = 0;
  for (;;) {
    records += scanner_.skip_plain_records();
    if (!next()) return records;
    ++records;
  }
}

void split_csv_records(std::string_view bytes, const std::string& path_for_errors,
                       const std::function<void(std::vector<std::string>& fields, std::size_t line_no)>& on_record) {
  RecordScanner scanner(path_for_errors);
  scanner.start_piece(bytes, true);
  std::vector<std::string> strings;
  while (scanner.next()) {
    const std::span<const std::string_view> fields = scanner.fields();
    strings.resize(fields.size());
    for (std::size_t i = 0; i < fields.size(); ++i) strings[i].assign(fields[i]);
    on_record(strings, scanner.line());
  }
}

}  // namespace tarvek
