// The lines of the HbvData document: Latin-1 text escaped as UTF-8
// character data, the tags of a leaf element, and the value text of a
// record leaf. The document's head and its record list are built of these.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "table/column.h"

namespace tarvek {

// Appends a Latin-1 text as escaped UTF-8 character data; every line break
// (CR LF, lone CR, lone LF) becomes one CR LF. Returns false on a forbidden
// control character.
bool append_xml_text(std::string& out, std::string_view text);

// Tags of one element at one depth, built once and reused for every entry.
struct Leaf {
  std::string open;   // indentation and start tag
  std::string close;  // end tag and line end
  std::string empty;  // indentation, empty-element tag and line end
  std::string zero;   // the whole line of the value "0"
  std::string name;   // for messages
};
// The tags of the element `name` (Latin-1) at `depth`, two spaces a level.
Leaf make_leaf(std::string_view name, int depth);

// The lines of an element that holds elements, at one depth: its start tag
// and its end tag, each a line of its own, and its empty-element tag for when
// it holds none.
struct ElementLines {
  std::string open;   // indentation, start tag, line end
  std::string close;  // indentation, end tag, line end
  std::string empty;  // indentation, empty-element tag, line end
};
// The lines of the element `name` (Latin-1) at `depth`, two spaces a level.
ElementLines element_lines(std::string_view name, int depth);

// Appends a leaf: its empty-element tag for an empty text; false when the
// text holds a forbidden character.
bool append_leaf(std::string& out, const Leaf& leaf, std::string_view text);

// Room for the text of any amount in hundredths: the exact whole value of the
// largest double has 309 digits, and a sign.
inline constexpr std::size_t kHundredthsRoom = 320;

// Writes x*100 in hundredths at `p`, x finite, and returns the end. One
// double multiplication, then rounding half to even in the default rounding
// mode; the sign of a negative product survives rounding to zero, so it is
// written "-0".
char* write_hundredths(char* p, double x);

// The text of a Record leaf: missing -> "0"; a double x -> x*100 rounded half
// to even in plain digits ("-0" for a negative product that rounds to zero and
// for -0.0), NaN -> "0"; a whole number in decimal; the text "nan" -> "0", any
// other text unchanged; a flag "True"/"False". Texts stay Latin-1 (not
// escaped). Returns a view into `scratch` (cleared first), into the cell's own
// text or into a literal; sets `infinite` (and returns nothing) for an
// infinite amount, which has no value text.
std::string_view value_text(const CellView& value, std::string& scratch, bool& infinite);

// The value text of a single cell as a text of its own; throws Error for an
// infinite amount, which has none.
std::string xml_value_text(const Cell& value);

}  // namespace tarvek
