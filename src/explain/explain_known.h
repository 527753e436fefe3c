// Where a base folder knows a key that names nothing in the month asked
// about: its lines in the translation file, its balance rows of other
// periods, and the month of its last booking.
#pragma once

#include <string>
#include <string_view>

#include "explain/explain_month.h"

namespace tarvek {

// "dealer account on line 17 of data/Kontenrahmen_uebersetzt.csv; 2 balance
// rows, of periods 202305 and 202306; its last booking is in 2023-06", or ""
// when the folder knows the key nowhere. Reads the translation file again for
// its lines; throws Error naming it when it cannot be read.
std::string where_known(const ExplainedMonth& month, std::string_view key);

}  // namespace tarvek
