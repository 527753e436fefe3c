/*
 * Turns table cells and Latin-1 texts into the indented, CR LF-ended lines of an XML document. The
 * tags of an element are laid out ahead as ready strings, so that a leaf costs only appends to the
 * caller's string. A cell's text form comes out of value_text unescaped, with doubles as whole
 * hundredths; escaping and the conversion to UTF-8 happen in append_xml_text.
 */
#include "output/xml_lines.h"

#include <charconv>
#include <cmath>
#include <cstdint>

#include "table/control_characters.h"
#include "table/error.h"
#include "table/latin1.h"
#include "table/number_text.h"

namespace tarvek {

namespace {

constexpr std::string_view kCrLf = "\r\n";

void append_int(std::string& out, std::int64_t v) {
  char buf[kIntTextRoom];
  out.append(buf, static_cast<std::size_t>(write_int_text(buf, v) - buf));
}

void append_hundredths(std::string& out, double x) {
  char buf[kHundredthsRoom];
  out.append(buf, static_cast<std::size_t>(write_hundredths(buf, x) - buf));
}

}  // namespace

// On false, `out` keeps what was appended before the forbidden character, so the caller must drop
// or cut it back.
bool append_xml_text(std::string& out, std::string_view text) {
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
      // The loop's own ++i then lands on j, the first byte not copied.
      i = j - 1;
      continue;
    }
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\r':
        // CR LF is taken as one line end, so "a\r\nb" keeps a single break, while a lone CR or LF
        // also becomes CR LF.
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

Leaf make_leaf(std::string_view name, int depth) {
  std::string indent(static_cast<std::size_t>(depth) * 2, ' ');
  std::string tag = latin1_to_utf8(name);
  std::string open = indent + "<" + tag + ">", close = "</" + tag + ">\r\n";
  // Built before `open` and `close` are moved from below.
  std::string zero = open + "0" + close;
  return Leaf{std::move(open), std::move(close), indent + "<" + tag + "/>\r\n", std::move(zero), std::string(name)};
}

ElementLines element_lines(std::string_view name, int depth) {
  const std::string indent(static_cast<std::size_t>(depth) * 2, ' ');
  const std::string tag = latin1_to_utf8(name);
  return ElementLines{indent + "<" + tag + ">\r\n", indent + "</" + tag + ">\r\n", indent + "<" + tag + "/>\r\n"};
}

bool append_leaf(std::string& out, const Leaf& leaf, std::string_view text) {
  if (text.empty()) {
    out += leaf.empty;
    return true;
  }
  out += leaf.open;
  if (!append_xml_text(out, text)) return false;
  out += leaf.close;
  return true;
}

char* write_hundredths(char* p, double x) {
  if (std::isnan(x)) {
    *p = '0';
    return p + 1;
  }
  // In the default rounding mode ties go to the even number: 0.125 gives 12.5 and is written as
  // "12".
  double r = std::nearbyint(x * 100.0);
  if (r == 0.0) {
    // A small negative amount keeps its sign: -0.001 rounds to -0.0 and gives "-0".
    if (std::signbit(r)) *p++ = '-';
    *p = '0';
    return p + 1;
  }
  // The bound lies below the int64 maximum of about 9.22e18, so the cast cannot overflow.
  if (std::fabs(r) < 9e18) return write_int_text(p, static_cast<std::int64_t>(r));
  // Beyond int64 every digit of the exact whole value is written out.
  return std::to_chars(p, p + kHundredthsRoom, r, std::chars_format::fixed, 0).ptr;
}

// The view returned may point into `scratch` or into the cell's own text, so it holds only until
// either changes.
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

std::string xml_value_text(const Cell& value) {
  std::string scratch;
  bool infinite = false;
  std::string_view text = value_text(CellView::of(value), scratch, infinite);
  if (infinite) throw Error("XML: infinite amount has no value text");
  return std::string(text);
}

}  // namespace tarvek
