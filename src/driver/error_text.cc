/*
 * Makes a message printable as one line of UTF-8 and turns exceptions from a program's body into
 * such a line and an exit status.
 */
#include "driver/error_text.h"

#include <exception>
#include <iostream>

#include "table/control_characters.h"
#include "table/latin1.h"
#include "table/utf8.h"

namespace tarvek {

std::string utf8_text(std::string_view text) {
  if (is_utf8(text)) return std::string(text);
  return latin1_to_utf8(text);
}

std::string error_line(std::string_view message) { return printable(utf8_text(message)); }

int run_reporting_failure(std::string_view program, const std::function<int()>& body) {
  try {
    return body();
  } catch (const std::exception& e) {
    // Flushed first so that, where both streams go to one place, the program's output stands
    // before the error line.
    std::cout.flush();
    std::cerr << program << ": " << error_line(e.what()) << std::endl;
  } catch (...) {
    std::cout.flush();
    std::cerr << program << ": unknown failure" << std::endl;
  }
  return 1;
}

}  // namespace tarvek
