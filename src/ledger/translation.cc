/*
 * Reports the repeated rows of the translation file and builds the translation table from it. Both
 * public functions rest on repeated_rows, which leaves the first of a group of equal rows
 * unflagged. translation_table checks and copies the six columns, picks a make and site from the
 * file's rows, appends the carry-forward row, and only then drops repeats, so the appended row is
 * held to the same rule.
 */
#include "ledger/translation.h"

#include <algorithm>
#include <array>
#include <unordered_set>

#include <absl/container/flat_hash_set.h>
#include <absl/hash/hash.h>

#include "ledger/header_hint.h"
#include "platform/folder.h"
#include "table/error.h"
#include "table/names.h"
#include "table/row_key.h"

namespace tarvek {

namespace {

// The order is relied on: translation_table adds the columns in it and fills the carry-forward row
// by position.
const std::array<std::string_view, 6> kTranslationColumns = {
    names::kDealerAccount, names::kSkrAccount, names::kMake,
    names::kMakeCode,      names::kSite,       names::kSiteCode};

// Text cells are equal exactly when their codes are, within a column; a
// missing cell gets a code of its own.
std::uint32_t code_or_missing(const Column& c, std::size_t row) {
  // Two missing cells thus count as equal.
  return c.is_missing(row) ? UINT32_MAX : c.codes()[row];
}

// Flags the rows whose cells in `columns` equal those of an earlier row.
std::vector<std::uint8_t> repeated_rows(const std::vector<const Column*>& columns, std::size_t rows) {
  std::vector<std::uint8_t> repeated(rows, 0);
  const bool all_texts =
      std::all_of(columns.begin(), columns.end(), [](const Column* c) { return c->kind() == ColumnKind::Text; });
  // One column that is not text sends whole rows down this path, since codes are compared only
  // between Text columns.
  if (!all_texts) {  // cells of other kinds compare by their byte keys
    std::unordered_set<std::string> seen;
    seen.reserve(rows * 2);
    std::string key;
    for (std::size_t r = 0; r < rows; ++r) {
      key.clear();
      for (const Column* c : columns) append_cell_key(key, *c, r);
      // insert gives false for a key already held, so the first row of a group keeps 0.
      if (!seen.insert(key).second) repeated[r] = 1;
    }
    return repeated;
  }
  // Rows stand for themselves in the set, hashed and compared by their codes:
  // no key is built.
  auto hash = [&](std::uint32_t row) {
    // Each step hashes the previous result together with the next code, so the same codes in
    // another column order hash differently.
    std::size_t h = 0;
    for (const Column* c : columns) h = absl::HashOf(h, code_or_missing(*c, row));
    return h;
  };
  auto equal = [&](std::uint32_t a, std::uint32_t b) {
    for (const Column* c : columns)
      if (code_or_missing(*c, a) != code_or_missing(*c, b)) return false;
    return true;
  };
  // The set holds only row numbers; both lambdas look the cells up through `columns`, which must
  // stay unchanged while the set is in use.
  absl::flat_hash_set<std::uint32_t, decltype(hash), decltype(equal)> seen(rows, hash, equal);
  for (std::size_t r = 0; r < rows; ++r)
    if (!seen.insert(static_cast<std::uint32_t>(r)).second) repeated[r] = 1;
  return repeated;
}

}  // namespace

Table duplicate_report(const Table& file_table) {
  std::vector<const Column*> all;
  for (const Column& c : file_table.columns) all.push_back(&c);
  std::vector<std::uint8_t> repeated = repeated_rows(all, file_table.rows());
  std::vector<std::size_t> rows;
  for (std::size_t r = 0; r < repeated.size(); ++r)
    if (repeated[r]) rows.push_back(r);
  Table report = file_table.take(rows);
  // Only repeated rows were taken, so the flag is 1 throughout.
  report.add(Column::of_flags(std::string(names::kDuplicated), std::vector<std::uint8_t>(rows.size(), 1)));
  RowLabel label;
  // The labels keep the positions in the file, which the rows lose when they are taken into the
  // report.
  for (std::size_t r : rows) label.values.push_back(std::to_string(r));
  report.label = std::move(label);
  return report;
}

Table translation_table(const Table& file_table, const std::string& path, std::vector<std::size_t>* file_rows) {
  // The names are gathered first, so one error lists all the missing columns.
  std::string missing;
  for (std::string_view name : kTranslationColumns)
    if (!file_table.find(name)) missing += (missing.empty() ? "" : ", ") + std::string(name);
  if (!missing.empty())
    throw Error(platform::shown_path(path) + ": missing columns " + missing + header_hint(file_table.names()));

  Table t;
  for (std::string_view name : kTranslationColumns) {
    const Column& c = file_table.at(name);
    // The steps below read these columns with text() and compare them by code, which needs text in
    // each cell.
    if (c.kind() != ColumnKind::Text || c.has_missing())
      throw Error(platform::shown_path(path) + ": column '" + std::string(name) +
                  "' must be text (one of the first 200 columns)");
    t.add(c);
  }

  // Carry-forward translation row: the make and site of the first distinct
  // combination after a stable sort by make number, then site number.
  std::vector<const Column*> combo = {&t.at(names::kMake), &t.at(names::kMakeCode), &t.at(names::kSite),
                                      &t.at(names::kSiteCode)};
  std::vector<std::uint8_t> repeated = repeated_rows(combo, t.rows());
  std::vector<std::size_t> firsts;
  for (std::size_t r = 0; r < repeated.size(); ++r)
    if (!repeated[r]) firsts.push_back(r);
  // Must come before firsts.front(), which needs at least one row.
  if (firsts.empty())
    throw Error(platform::shown_path(path) +
                ": no data rows, so there is no make and site for the carry-forward account " +
                std::string(names::kCarryForwardAccount));
  const Column& make = *combo[0];
  const Column& site = *combo[2];
  // Make and site compare as texts, so "10" comes before "9". Combinations that differ only in
  // their codes keep file order, and the earliest is picked.
  std::stable_sort(firsts.begin(), firsts.end(), [&](std::size_t a, std::size_t b) {
    if (make.text(a) != make.text(b)) return make.text(a) < make.text(b);
    return site.text(a) < site.text(b);
  });
  std::size_t pick = firsts.front();
  std::string account(names::kCarryForwardAccount);
  // Copied into strings before the push, because the texts come from the same columns that
  // push_text then extends.
  std::array<std::string, 6> carry = {account,
                                      account,
                                      std::string(make.text(pick)),
                                      std::string(combo[1]->text(pick)),
                                      std::string(site.text(pick)),
                                      std::string(combo[3]->text(pick))};
  for (std::size_t i = 0; i < carry.size(); ++i) t.columns[i].push_text(carry[i]);

  std::vector<const Column*> six;
  for (const Column& c : t.columns) six.push_back(&c);
  // The carry-forward row is last, so if the file already holds an equal row, the file's row stays
  // and the appended one is dropped.
  std::vector<std::uint8_t> keep = repeated_rows(six, t.rows());
  for (auto& k : keep) k = !k;
  if (file_rows != nullptr) {
    file_rows->clear();
    // t has the file's rows in file order plus one, so only the appended row has r equal to
    // file_table.rows().
    for (std::size_t r = 0; r < keep.size(); ++r)
      if (keep[r]) file_rows->push_back(r < file_table.rows() ? r : SIZE_MAX);
  }
  return t.filter(keep);
}

}  // namespace tarvek
