/*
 * Shapes input texts, amounts and lists into the pieces that the reports are put together from.
 * Texts arrive in Latin-1 and leave in UTF-8; after that, lengths are measured with width and not
 * in bytes, so columns stay straight when a text has umlauts.
 */
#include "explain/explain_text_forms.h"

#include <cstdio>

#include "output/euro_amounts.h"
#include "table/latin1.h"

namespace tarvek {

std::string u(std::string_view latin1) { return latin1_to_utf8(latin1); }

std::string shown_key(std::string_view latin1) {
  bool hides = latin1.empty();
  // 0xA0 is the no-break space of Latin-1: it looks like a blank but makes a different key, so it
  // calls for quotes as well.
  for (unsigned char c : latin1) hides = hides || c <= 0x20 || c == 0x7F || c == 0xA0;
  if (!hides) return u(latin1);
  std::string out = "'";
  for (unsigned char c : latin1) {
    if (c == '\t') out += "\\t";
    else if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else if (c < 0x20 || c == 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    } else {
      // One byte is one character in Latin-1, so each can be converted on its own.
      out += u(std::string_view(reinterpret_cast<const char*>(&c), 1));
    }
  }
  return out + "'";
}

// Counts the bytes that do not continue a character (10xxxxxx). "ü" is C3 BC in UTF-8 and counts
// as 1.
std::size_t width(std::string_view s) {
  std::size_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

// A text already wider than `to` is returned whole, never cut.
std::string pad(std::string s, std::size_t to) {
  const std::size_t w = width(s);
  if (w < to) s.append(to - w, ' ');
  return s;
}

std::string left_pad(std::string s, std::size_t to) {
  const std::size_t w = width(s);
  return w < to ? std::string(to - w, ' ') + s : s;
}

std::string euros(const Amount& a) { return a ? euro_text(*a) : "missing"; }

std::vector<std::string> value_items(const Values& values) {
  std::vector<std::string> out;
  for (const auto& [name, amount] : values)
    if (amount) out.push_back(u(name) + " " + euro_text(*amount));
  if (out.empty()) out.emplace_back("no amount");
  return out;
}

std::string wrapped(const std::string& head, const std::vector<std::string>& items, std::size_t indent,
                    std::string_view separator) {
  const std::size_t gap = separator.size();
  std::string out = head;
  // `on_line` counts the items on the current line, so separators stand only between two of them.
  // At column 95, a gap of 3 and an item of 5 make 103, past 100, so the item moves down. An item
  // too long for any line is not split.
  std::size_t column = width(head), on_line = 0;
  for (const std::string& item : items) {
    const std::size_t w = width(item);
    // An item wraps when it would pass the last column, unless it stands
    // first on a line of its own already.
    if ((on_line > 0 || column > indent) && column + (on_line > 0 ? gap : 0) + w > kTextColumns) {
      while (!out.empty() && out.back() == ' ') out.pop_back();
      out += '\n';
      out.append(indent, ' ');
      column = indent;
      on_line = 0;
    }
    if (on_line > 0) {
      out += separator;
      column += gap;
    }
    out += item;
    column += w;
    ++on_line;
  }
  return out + "\n";
}

}  // namespace tarvek
