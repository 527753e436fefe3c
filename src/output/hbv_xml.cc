#include "output/hbv_xml.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>
#include <string_view>

#include "output/atomic_file.h"
#include "output/text_buffer.h"
#include "output/text_forms.h"
#include "table/control_characters.h"
#include "table/error.h"
#include "table/latin1.h"
#include "table/names.h"
#include "table/number_text.h"

namespace tarvek {

namespace {

constexpr std::string_view kCrLf = "\r\n";

// Appends a Latin-1 text as escaped UTF-8 character data; every line break
// (CR LF, lone CR, lone LF) becomes one CR LF. Returns false on a forbidden
// control character.
bool append_text(std::string& out, std::string_view text) {
  std::size_t n = text.size();
  for (std::size_t i = 0; i < n; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c < 0x80 && c != '&' && c != '<' && c != '>' && c != '"') {
      // Plain ASCII is the common case: copy the whole run at once.
      std::size_t j = i + 1;
      while (j < n) {
        unsigned char d = static_cast<unsigned char>(text[j]);
        if (d < 0x20 || d >= 0x80 || d == '&' || d == '<' || d == '>' || d == '"') break;
        ++j;
      }
      out.append(text.data() + i, j - i);
      i = j - 1;
      continue;
    }
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\r':
        if (i + 1 < n && text[i + 1] == '\n') ++i;
        out += kCrLf;
        break;
      case '\n': out += kCrLf; break;
      default:
        if (forbidden_in_xml(c)) return false;
        append_utf8(out, c);
    }
  }
  return true;
}

std::string utf8_of(std::string_view latin1) {
  std::string out;
  out.reserve(latin1.size());
  for (char c : latin1) append_utf8(out, static_cast<unsigned char>(c));
  return out;
}

// Tags of one element at one depth, built once and reused for every entry.
struct Leaf {
  std::string open;   // indentation and start tag
  std::string close;  // end tag and line end
  std::string empty;  // indentation, empty-element tag and line end
  std::string zero;   // the whole line of the value "0"
  std::string name;   // for messages
};

Leaf make_leaf(std::string_view name, int depth) {
  std::string indent(static_cast<std::size_t>(depth) * 2, ' ');
  std::string tag = utf8_of(name);
  std::string open = indent + "<" + tag + ">", close = "</" + tag + ">\r\n";
  std::string zero = open + "0" + close;
  return Leaf{std::move(open), std::move(close), indent + "<" + tag + "/>\r\n", std::move(zero), std::string(name)};
}

void append_open(std::string& out, std::string_view name, int depth) {
  out.append(static_cast<std::size_t>(depth) * 2, ' ');
  out += '<';
  out += name;
  out += ">\r\n";
}

void append_close(std::string& out, std::string_view name, int depth) {
  out.append(static_cast<std::size_t>(depth) * 2, ' ');
  out += "</";
  out += name;
  out += ">\r\n";
}

// Appends a leaf; false when its text holds a forbidden character.
bool append_leaf(std::string& out, const Leaf& leaf, std::string_view text) {
  if (text.empty()) {
    out += leaf.empty;
    return true;
  }
  out += leaf.open;
  if (!append_text(out, text)) return false;
  out += leaf.close;
  return true;
}

void append_int(std::string& out, std::int64_t v) {
  char buf[kIntTextRoom];
  out.append(buf, static_cast<std::size_t>(write_int_text(buf, v) - buf));
}

// Room for the text of any amount in hundredths: the exact whole value of the
// largest double has 309 digits, and a sign.
constexpr std::size_t kHundredthsRoom = 320;

// Writes x*100 in hundredths at `p`, x finite, and returns the end. One
// double multiplication, then rounding half to even in the default rounding
// mode; the sign of a negative product survives rounding to zero, so it is
// written "-0".
char* write_hundredths(char* p, double x) {
  if (std::isnan(x)) {
    *p = '0';
    return p + 1;
  }
  double r = std::nearbyint(x * 100.0);
  if (r == 0.0) {
    if (std::signbit(r)) *p++ = '-';
    *p = '0';
    return p + 1;
  }
  if (std::fabs(r) < 9e18) return write_int_text(p, static_cast<std::int64_t>(r));
  // Beyond int64 every digit of the exact whole value is written out.
  return std::to_chars(p, p + kHundredthsRoom, r, std::chars_format::fixed, 0).ptr;
}

void append_hundredths(std::string& out, double x) {
  char buf[kHundredthsRoom];
  out.append(buf, static_cast<std::size_t>(write_hundredths(buf, x) - buf));
}

// The value text of one record leaf, for xml_value_text and the document
// alike. Returns a view into `scratch` (cleared first), into the cell's own
// text or into a literal; sets `infinite` (and returns nothing) for an
// infinite amount, which has no value text.
std::string_view value_text(const CellView& value, std::string& scratch, bool& infinite) {
  infinite = false;
  scratch.clear();
  switch (value.kind) {
    case CellKind::Missing: return "0";
    case CellKind::Double:
      if (std::isinf(value.d)) {
        infinite = true;
        return {};
      }
      append_hundredths(scratch, value.d);
      return scratch;
    case CellKind::Int: append_int(scratch, value.i); return scratch;
    case CellKind::Text: return value.text == "nan" ? std::string_view("0") : value.text;
    case CellKind::Flag: return value.b ? "True" : "False";
  }
  return "0";
}

}  // namespace

std::string xml_value_text(const Cell& value) {
  std::string scratch;
  bool infinite = false;
  std::string_view text = value_text(CellView::of(value), scratch, infinite);
  if (infinite) throw Error("XML: infinite amount has no value text");
  return std::string(text);
}

namespace {

void append_header(std::string& out, const std::vector<HeaderField>& header) {
  if (header.empty()) {
    out += "  <Header/>\r\n";
  } else {
    append_open(out, "Header", 1);
    for (const HeaderField& f : header)
      if (!append_leaf(out, make_leaf(f.name, 2), f.value))
        throw Error("XML: control character in <" + printable(f.name) + "> of the header");
    append_close(out, "Header", 1);
  }
}

void append_make_list(std::string& out, const std::vector<MakeEntry>& makes) {
  if (makes.empty()) {
    out += "  <MakeList/>\r\n";
  } else {
    append_open(out, "MakeList", 1);
    const Leaf make = make_leaf("Make", 3), code = make_leaf("MakeCode", 3);
    for (const MakeEntry& m : makes) {
      append_open(out, "MakeListEntry", 2);
      const Leaf* bad = !append_leaf(out, make, m.make) ? &make : !append_leaf(out, code, m.make_code) ? &code : nullptr;
      if (bad) throw Error("XML: control character in <" + bad->name + "> of make <Make " + printable(m.make) + ">");
      append_close(out, "MakeListEntry", 2);
    }
    append_close(out, "MakeList", 1);
  }
}

void append_site_list(std::string& out, const std::vector<SiteEntry>& sites) {
  if (sites.empty()) {
    out += "  <BmCodeList/>\r\n";
  } else {
    append_open(out, "BmCodeList", 1);
    const Leaf make = make_leaf("Make", 3), site = make_leaf("Site", 3), code = make_leaf("BmCode", 3);
    for (const SiteEntry& s : sites) {
      append_open(out, "BmCodeEntry", 2);
      const Leaf* bad = !append_leaf(out, make, s.make)        ? &make
                        : !append_leaf(out, site, s.site)      ? &site
                        : !append_leaf(out, code, s.site_code) ? &code
                                                               : nullptr;
      if (bad)
        throw Error("XML: control character in <" + bad->name + "> of site <Make " + printable(s.make) + ", Site " +
                    printable(s.site) + ">");
      append_close(out, "BmCodeEntry", 2);
    }
    append_close(out, "BmCodeList", 1);
  }
}

// What can keep a record leaf from being written.
enum class LeafFault : std::uint8_t { None, InfiniteAmount, ControlCharacter };

// The leaf line of a text: empty element, "0" for "nan", else the escaped
// text in `built`; a view without data when the text holds a forbidden
// control character.
std::string_view text_leaf(const Leaf& leaf, std::string_view text, std::string& built) {
  if (text.empty()) return leaf.empty;
  if (text == "nan") return leaf.zero;
  built += leaf.open;
  if (!append_text(built, text)) return {};
  built += leaf.close;
  return built;
}

// A short piece of a line (a leaf's tags) copied with one fixed-size move;
// the writer makes room for kShortRoom bytes past any line it writes.
constexpr std::size_t kShortRoom = 48;
class ShortPiece {
 public:
  explicit ShortPiece(std::string_view text) : text_(text) {
    if (text.size() <= kShortRoom) std::memcpy(padded_, text.data(), text.size());
  }
  std::size_t size() const { return text_.size(); }
  char* write(char* p) const {
    if (text_.size() <= kShortRoom) std::memcpy(p, padded_, kShortRoom);
    else std::memcpy(p, text_.data(), text_.size());
    return p + text_.size();
  }

 private:
  std::string text_;
  char padded_[kShortRoom] = {};
};

char* write_bytes(char* p, std::string_view text) {
  std::memcpy(p, text.data(), text.size());
  return p + text.size();
}

// The most bytes that one Latin-1 byte takes escaped: '"' as "&quot;".
constexpr std::size_t kEscapedByteRoom = 6;

// The leaves of one record element, written by a form chosen once from the
// kind of its column, so that the row loop reads the column's own storage
// without a kind switch per cell. Numbers and flags need no escaping, and a
// text is escaped once per distinct text.
class LeafWriter {
 public:
  // `source` is the element's column, or null when the table has none.
  LeafWriter(const Leaf& leaf, const Column* source)
      : leaf_(&leaf), open_(leaf.open), close_(leaf.close), zero_(leaf.zero) {
    widest_ = zero_.size();
    if (source == nullptr) return;
    at_ = source->arrays();
    const std::size_t tags = open_.size() + close_.size();
    switch (source->kind()) {
      case ColumnKind::Text:
        form_ = Form::Text;
        texts_.emplace(*source);
        widest_ = std::max({widest_, leaf.empty.size(),
                            tags + kEscapedByteRoom * (source->pool() ? source->pool()->longest() : 0)});
        break;
      case ColumnKind::Int:
        form_ = Form::Int;
        widest_ = std::max(widest_, tags + kIntTextRoom);
        break;
      case ColumnKind::Double:
        form_ = Form::Double;
        widest_ = std::max(widest_, tags + kHundredthsRoom);
        break;
      case ColumnKind::Flag:
        form_ = Form::Flag;
        widest_ = std::max(widest_, tags + 5);
        break;
      case ColumnKind::Mixed:
        form_ = Form::Mixed;
        widest_ = std::max({widest_, leaf.empty.size(), tags + kHundredthsRoom});
        for (std::size_t r = 0; r < source->size(); ++r)
          if (at_.cells[r].kind == CellKind::Text)
            widest_ = std::max(widest_, tags + kEscapedByteRoom * at_.cells[r].text.size());
        break;
    }
  }

  // The most bytes that write() puts down for a row; it may touch
  // kShortRoom bytes more.
  std::size_t widest() const { return widest_; }

  // Writes the leaf of one row at `p` as xml_value_text gives its value and
  // returns its end; a missing cell and an absent column give "0". Sets
  // `fault` and returns nothing when the leaf cannot be written.
  char* write(char* p, std::size_t row, LeafFault& fault) {
    if (form_ == Form::Zero || (at_.missing != nullptr && at_.missing[row] != 0)) return zero_.write(p);
    switch (form_) {
      case Form::Zero: break;
      case Form::Text: {
        const std::string_view line =
            texts_->get(at_.codes[row], [this](std::string_view text, std::string& built) {
              return text_leaf(*leaf_, text, built);
            });
        if (line.data() == nullptr) {
          fault = LeafFault::ControlCharacter;
          return nullptr;
        }
        return write_bytes(p, line);
      }
      case Form::Int: return close_.write(write_int_text(open_.write(p), at_.ints[row]));
      case Form::Double:
        if (std::isinf(at_.doubles[row])) {
          fault = LeafFault::InfiniteAmount;
          return nullptr;
        }
        return close_.write(write_hundredths(open_.write(p), at_.doubles[row]));
      case Form::Flag:
        p = open_.write(p);
        p = at_.flags[row] != 0 ? write_bytes(p, "True") : write_bytes(p, "False");
        return close_.write(p);
      case Form::Mixed: return write_cell(p, at_.cells[row], fault);
    }
    return p;
  }

 private:
  enum class Form : std::uint8_t { Zero, Text, Int, Double, Flag, Mixed };

  // A cell of a mixed column, by the cell's own kind.
  char* write_cell(char* p, const Cell& cell, LeafFault& fault) {
    bool infinite = false;
    const std::string_view text = value_text(CellView::of(cell), scratch_, infinite);
    if (infinite) {
      fault = LeafFault::InfiniteAmount;
      return nullptr;
    }
    line_.clear();
    if (!append_leaf(line_, *leaf_, text)) {
      fault = LeafFault::ControlCharacter;
      return nullptr;
    }
    return write_bytes(p, line_);
  }

  const Leaf* leaf_;
  ShortPiece open_, close_, zero_;
  std::size_t widest_ = 0;
  Form form_ = Form::Zero;
  ColumnArrays at_;                  // the column's storage; all null for an absent column
  std::optional<TextForms> texts_;  // Text only
  std::string scratch_, line_;      // Mixed only
};

// One Record per row of `records`, one leaf per name of `record_elements`.
void append_record_list(TextBuffer& out, const std::vector<std::string>& record_elements, const Table& records) {
  const std::size_t rows = records.rows();
  if (rows == 0) {
    out.append("  <RecordList/>\r\n");
    return;
  }
  std::vector<Leaf> leaves;
  leaves.reserve(record_elements.size());
  for (const std::string& name : record_elements) leaves.push_back(make_leaf(name, 3));
  std::vector<LeafWriter> writers;  // each points at its leaf, which stays in place
  writers.reserve(record_elements.size());
  for (std::size_t e = 0; e < leaves.size(); ++e) writers.emplace_back(leaves[e], records.find(record_elements[e]));

  const Column* account = records.find("Account");
  auto record_name = [&](std::size_t row) {
    std::string acc = "?";
    if (account != nullptr) {
      const CellView c = account->view(row);
      bool infinite = false;
      std::string scratch;
      acc = value_text(c, scratch, infinite);
      if (infinite) acc = c.d > 0 ? "inf" : "-inf";
    }
    return "record <Account " + printable(acc) + ">";
  };

  out.append("  <RecordList>\r\n");
  if (record_elements.empty()) {
    for (std::size_t r = 0; r < rows; ++r) out.append("    <Record/>\r\n");
    out.append("  </RecordList>\r\n");
    return;
  }
  // Room for the longest record a row can make is made once per row, so
  // that the leaves are written without a check each.
  const ShortPiece record_open("    <Record>\r\n"), record_close("    </Record>\r\n");
  std::size_t record_room = record_open.size() + record_close.size() + kShortRoom;
  for (const LeafWriter& w : writers) record_room += w.widest();
  for (std::size_t r = 0; r < rows; ++r) {
    char* p = record_open.write(out.room(record_room));
    for (std::size_t e = 0; e < writers.size(); ++e) {
      LeafFault fault = LeafFault::None;
      p = writers[e].write(p, r, fault);
      switch (fault) {
        case LeafFault::None: break;
        case LeafFault::InfiniteAmount:
          throw Error("XML: infinite amount in <" + leaves[e].name + "> of " + record_name(r));
        case LeafFault::ControlCharacter:
          throw Error("XML: control character in <" + leaves[e].name + "> of " + record_name(r));
      }
    }
    out.advance_to(record_close.write(p));
  }
  out.append("  </RecordList>\r\n");
}

}  // namespace

namespace {

// Everything before the record list.
std::string document_head(const std::vector<HeaderField>& header, const std::vector<MakeEntry>& makes,
                          const std::vector<SiteEntry>& sites) {
  std::string head;
  head.reserve(1024 + 160 * (makes.size() + sites.size()));
  head += "<?xml version=\"1.0\" ?>\r\n";
  append_open(head, "HbvData", 0);
  append_header(head, header);
  append_make_list(head, makes);
  append_site_list(head, sites);
  return head;
}

}  // namespace

std::string hbv_document(const std::vector<HeaderField>& header, const std::vector<MakeEntry>& makes,
                         const std::vector<SiteEntry>& sites, const std::vector<std::string>& record_elements,
                         const Table& records) {
  // About 40 bytes per leaf line; one reservation spares most regrowth.
  TextBuffer out(document_head(header, makes, sites), 64 + records.rows() * (40 * record_elements.size() + 40));
  append_record_list(out, record_elements, records);
  out.append("</HbvData>\r\n");
  return std::move(out).take();
}

void stream_hbv_document(const std::vector<HeaderField>& header, const std::vector<MakeEntry>& makes,
                         const std::vector<SiteEntry>& sites, const std::vector<std::string>& record_elements,
                         const Table& records, const TextSink& sink) {
  TextBuffer out(sink);
  out.append(document_head(header, makes, sites));
  append_record_list(out, record_elements, records);
  out.append("</HbvData>\r\n");
  out.finish();
}

void write_hbv_file(const std::string& path, const std::vector<HeaderField>& header,
                    const std::vector<MakeEntry>& makes, const std::vector<SiteEntry>& sites,
                    const std::vector<std::string>& record_elements, const Table& records) {
  write_file_atomically(path, [&](const TextSink& sink) {
    stream_hbv_document(header, makes, sites, record_elements, records, sink);
  });
}

}  // namespace tarvek
