#include "driver/error_text.h"

#include "table/control_characters.h"
#include "table/latin1.h"
#include "table/utf8.h"

namespace tarvek {

std::string error_line(std::string_view message) {
  if (is_utf8(message)) return printable(message);
  std::string text;
  for (unsigned char c : message) append_utf8(text, c);
  return printable(text);
}

}  // namespace tarvek
