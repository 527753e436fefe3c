// How the programs show an amount in euros to a person (tarvek-explain, the
// status overview): with two decimals and a decimal comma in the text, and in
// JSON as a number that reads back as exactly the value the text shows.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace tarvek {

// x with two decimals after a ',' as printf's "%.2f" rounds the exact binary
// value, every whole digit written however large; "0,00" for a negative
// amount that rounds to zero; "inf", "-inf" or "nan" for a value that is no
// number. Never fails.
std::string euro_text(double x);

// x as JSON: the number whose text is euro_text(x) (trailing zeros of the
// decimals dropped), so that a reader gets the two-decimal value and no
// binary noise; the text of euro_text(x) with a '.' as a JSON string where a
// double cannot carry all of its digits; null for a value that is no number.
nlohmann::ordered_json euro_json(double x);

}  // namespace tarvek
