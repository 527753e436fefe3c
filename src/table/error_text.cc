/*
 * Brings a message to UTF-8, then escapes its control characters.
 */
#include "table/error_text.h"

#include "table/control_characters.h"
#include "table/latin1.h"
#include "table/utf8.h"

namespace tarvek {

std::string utf8_text(std::string_view text) {
  if (is_utf8(text)) return std::string(text);
  return latin1_to_utf8(text);
}

// Escaping changes only bytes below 0x80, so multi-byte UTF-8 sequences stay whole.
std::string error_line(std::string_view message) { return printable(utf8_text(message)); }

}  // namespace tarvek
