/*
 * Drafts translation rows for unmapped dealer accounts: the translation file's header line with a
 * hint column added, then one row per account, empty but for the account and a hint at the closest
 * translated one. write_draft refuses a target inside the data folder, then reads the translation
 * file twice, as bytes for the header and as a table for the hints. draft_text builds the whole
 * text in memory before write_file_atomically gets it.
 */
#include "explain/explain_draft.h"

#include <algorithm>
#include <tuple>

#include "explain/explain_unmapped.h"
#include "export/folder_layout.h"
#include "ledger/csv_records.h"
#include "ledger/file_reader.h"
#include "ledger/input_csv.h"
#include "ledger/translation.h"
#include "output/atomic_file.h"
#include "platform/folder.h"
#include "table/digits.h"
#include "table/error.h"
#include "table/names.h"

namespace tarvek {

namespace {

// The account number of a dealer account: its first "-ddd...-" group, with
// an "_STK" after the digits; "" when it has none.
std::string account_number(std::string_view account) {
  // Each dash is tried as a start until a group fits, and a closing dash may open the next group.
  // In "1-12-4000_STK-0" the group "-12-" has only two digits and is passed over, then
  // "-4000_STK-" gives "4000_STK".
  for (std::size_t at = account.find('-'); at != std::string_view::npos; at = account.find('-', at + 1)) {
    std::size_t end = at + 1;
    while (end < account.size() && is_digit(account[end])) ++end;
    if (end - at - 1 < 3) continue;
    if (account.substr(end).starts_with("_STK")) end += 4;
    if (end < account.size() && account[end] == '-') return std::string(account.substr(at + 1, end - at - 1));
  }
  return {};
}

std::size_t common_beginning(std::string_view a, std::string_view b) {
  std::size_t n = 0;
  while (n < a.size() && n < b.size() && a[n] == b[n]) ++n;
  return n;
}

// A field of the dialect: quoted when it holds the separator, a quote or a line break.
std::string field(std::string_view text) {
  if (text.find_first_of(";\"\r\n") == std::string_view::npos) return std::string(text);
  std::string out = "\"";
  // Inner quotes are doubled so that a reader can tell them from the closing one: x"y becomes
  // "x""y".
  for (char c : text) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

// Takes "." and ".." out of an absolute path with "/" separators.
std::string normal(const std::string& path) {
  std::vector<std::string> parts;
  std::size_t at = 0;
  while (at <= path.size()) {
    const std::size_t end = std::min(path.find_first_of(platform::kPathSeparators, at), path.size());
    const std::string part = path.substr(at, end - at);
    // A ".." at the root has nothing to remove and is dropped; /a/b/../c becomes /a/c.
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    at = end + 1;
  }
  // The result has no trailing separator and is empty for the root; inside_folder relies on this
  // when it looks for a slash right after the folder.
  std::string out;
  for (const std::string& p : parts) out += "/" + p;
  return out;
}

std::string absolute(const std::string& path) {
  const bool rooted = !path.empty() && (platform::kPathSeparators.find(path[0]) != std::string_view::npos ||
                                        (path.size() > 1 && path[1] == ':'));
  return normal(rooted ? path : platform::current_folder() + "/" + path);
}

}  // namespace

std::string nearest_translated(const Table& translation, std::string_view account) {
  const Column& dealer = translation.at(names::kDealerAccount);
  const Column& skr = translation.at(names::kSkrAccount);
  const std::string number = account_number(account);
  // A statistics account is nearest to one of its kind.
  const bool statistics = account.find("_STK") != std::string_view::npos;
  std::size_t best = SIZE_MAX;
  std::tuple<bool, bool, std::size_t> best_score{false, false, 0};
  for (std::size_t t = 0; t < translation.rows(); ++t) {
    const std::string_view other = dealer.text(t);
    const std::size_t common = common_beginning(account, other);
    if (common == 0) continue;
    // Tuples compare from left to right, so an equal account number outweighs the kind, and the
    // kind outweighs the shared length. For 10-4000-1, the row 10-4000-7 scores (true, true, 8)
    // and 10-4100-1 scores (false, true, 4). An empty number does not count as equal, or accounts
    // without one would match each other.
    const std::tuple<bool, bool, std::size_t> score{!number.empty() && account_number(other) == number,
                                                    (other.find("_STK") != std::string_view::npos) == statistics,
                                                    common};
    // The strict comparison keeps the earliest row among equal scores.
    if (best == SIZE_MAX || score > best_score) best_score = score, best = t;
  }
  if (best == SIZE_MAX) return {};
  return std::string(std::get<0>(best_score) ? "same account number: " : "same beginning: ") +
         std::string(dealer.text(best)) + " -> " + std::string(skr.text(best));
}

std::string draft_text(std::string_view translation_bytes, const std::string& translation_path,
                       const Table& translation, const std::vector<std::string>& accounts) {
  std::vector<std::string> header;
  std::size_t line_length = 0;
  split_csv_records(translation_bytes, translation_path, [&](std::vector<std::string>& fields, std::size_t line) {
    if (line == 1 && header.empty()) header = std::move(fields);
  });
  line_length = translation_bytes.find('\n');
  if (header.empty() || line_length == std::string_view::npos)
    throw Error(platform::shown_path(translation_path) + ": no header line to draft translation rows under");
  const std::string line_end = line_length > 0 && translation_bytes[line_length - 1] == '\r' ? "\r\n" : "\n";
  const auto dealer = std::find(header.begin(), header.end(), names::kDealerAccount);
  if (dealer == header.end())
    throw Error(platform::shown_path(translation_path) + ": no column " + std::string(names::kDealerAccount) + " to draft rows under");
  // The header bytes are copied as they stand, without their line break: for "A;B" and a two-byte
  // break, line_length is 4, and 4 + 1 - 2 leaves 3 bytes.
  std::string out(translation_bytes.substr(0, line_length + 1 - line_end.size()));
  out += ';';
  out += kDraftHintColumn;
  out += line_end;
  for (const std::string& account : accounts) {
    std::vector<std::string> row(header.size());
    row[static_cast<std::size_t>(dealer - header.begin())] = field(account);
    // The hint goes last, under the added column, so a row has one field more than the translation
    // file's header.
    row.push_back(field(nearest_translated(translation, account)));
    std::string line;
    for (std::size_t i = 0; i < row.size(); ++i) line += (i ? ";" : "") + row[i];
    out += line + line_end;
  }
  return out;
}

bool inside_folder(const std::string& path, const std::string& data_dir) {
  const std::string file = absolute(path), folder = absolute(data_dir);
  // The slash test keeps /b/data2/x from counting as inside /b/data; the folder itself does not
  // count as inside either.
  return file.size() > folder.size() && file.compare(0, folder.size(), folder) == 0 && file[folder.size()] == '/';
}

void write_draft(TARVEK& run, const UnmappedList& list, const std::string& path) {
  // Checked before anything is read or written, so a refused path leaves nothing behind.
  if (inside_folder(path, data_dir(run.base_dir)))
    throw Error(platform::shown_path(path) + ": the draft is not written into the data folder, whose files a run reads");
  const std::string bytes = read_whole_file(run.account_translation);
  const Table translation = translation_table(read_translation_file(run.account_translation), run.account_translation);
  std::vector<std::string> accounts;
  for (const UnmappedAccount& a : list.accounts) accounts.push_back(a.dealer_account);
  write_file_atomically(path, draft_text(bytes, run.account_translation, translation, accounts));
}

}  // namespace tarvek
