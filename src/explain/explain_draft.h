// A draft of translation rows for the dealer accounts without translation:
// in the translation file's own dialect (its header, Latin-1, ';', its line
// end), one row per account with every column empty but the dealer account,
// and a last column Hinweis naming the nearest translated dealer account and
// its SKR51 account, for the accountant to fill in and paste.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "table/table.h"

namespace tarvek {

// The column the draft adds.
inline constexpr std::string_view kDraftHintColumn = "Hinweis";

// The nearest of the translation's dealer accounts to `account`: one with
// the same account number (the first group of three or more digits between
// hyphens, with its _STK), else one of the same kind (a statistics account
// or not), then the longest common beginning; "" when none shares even a
// first character.
// The hint "<dealer account> -> <SKR51 account>" (Latin-1), with why it is
// near. `translation` is a translation table.
std::string nearest_translated(const Table& translation, std::string_view account);

// The draft's bytes for `accounts`: the header line of the translation file
// `translation_bytes` (its first record) with ";Hinweis" added, then a row
// per account, every line ending as the header line ends. Throws Error
// naming `translation_path` when it has no header or no dealer account
// column.
std::string draft_text(std::string_view translation_bytes, const std::string& translation_path,
                       const Table& translation, const std::vector<std::string>& accounts);

// Whether `path` lies in the folder `data_dir`, comparing the two as
// absolute paths with "." and ".." taken out, as texts.
bool inside_folder(const std::string& path, const std::string& data_dir);

}  // namespace tarvek
