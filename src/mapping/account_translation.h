// Translation of the bookings to SKR51 accounts: the inner join with the
// translation table on the dealer account, the normalisation of foreign makes
// and sites of no interest, and the make and site lists of the period.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <absl/container/flat_hash_map.h>

#include "mapping/make_site.h"
#include "table/table.h"

namespace tarvek {

// The translation rows of every dealer account of the translation table,
// found once per run: a month then looks up each of its dealer accounts once.
class TranslationIndex {
 public:
  // `translation`'s dealer account column must be a Text column.
  explicit TranslationIndex(const Table& translation);
  // The account's rows in table order; empty when it has none.
  std::span<const std::uint32_t> rows_of(std::string_view dealer_account) const;

 private:
  std::shared_ptr<TextPool> pool_;  // the texts the keys view
  absl::flat_hash_map<std::string_view, std::uint32_t> account_;  // by text: the account's place in starts_
  std::vector<std::uint32_t> starts_;  // by account, into rows_; one more than accounts
  std::vector<std::uint32_t> rows_;    // translation rows, grouped by account
};

// The translation rows of dealer accounts by text code, kept from month to
// month: every month's bookings take their dealer accounts from the balance
// rows and share their text pool, so each account is looked up once per run.
// A column of another pool starts the codes afresh; a column that is not
// Text is looked up text by text.
class DealerTranslations {
 public:
  explicit DealerTranslations(const TranslationIndex& index) : index_(index) {}  // index outlives this
  // The rows of the dealer account of `row` (which must hold a text), as
  // TranslationIndex::rows_of.
  std::span<const std::uint32_t> rows_of(const Column& dealer, std::size_t row);

 private:
  const TranslationIndex& index_;
  std::shared_ptr<TextPool> pool_;  // held, so that no other pool takes its place
  std::vector<std::span<const std::uint32_t>> by_code_;
  std::vector<std::uint8_t> known_;  // by code: by_code_ holds the lookup's result
};

// The order of a month's join with the translation table, as pairs of a
// booking row and a translation row: rows of one dealer account stand
// together, accounts in order of first appearance; within an account,
// booking order, then translation order. Bookings without dealer account or
// without translation join nothing. The pairs are visited, not stored: a
// month's sums need no joined columns.
class JoinOrder {
 public:
  // `dealer` is the bookings' dealer account column; `dealers` looks up its
  // translation rows. Throws when the bookings are too many for 32-bit rows.
  JoinOrder(const Column& dealer, DealerTranslations& dealers);
  // The number of joined rows.
  std::size_t rows() const { return rows_; }
  // Calls f(booking_row, translation_row) for every joined row, in order.
  template <class F>
  void for_each(F f) const {
    for (std::size_t g = 0; g < translations_.size(); ++g)
      for (std::uint32_t i = starts_[g]; i < starts_[g + 1]; ++i)
        for (std::uint32_t t : translations_[g]) f(bookings_[i], t);
  }
  // The translation rows that join, each once, in order of their first
  // joined row.
  std::vector<std::uint32_t> translation_rows() const;
  // The booking rows that join nothing, in order: those without dealer
  // account or whose account has no translation.
  const std::vector<std::uint32_t>& unjoined_rows() const { return unjoined_; }

 private:
  std::vector<std::span<const std::uint32_t>> translations_;  // by account
  std::vector<std::uint32_t> starts_;    // by account, into bookings_; one more than accounts
  std::vector<std::uint32_t> bookings_;  // booking rows, grouped by account
  std::vector<std::uint32_t> unjoined_;
  std::size_t rows_ = 0;
};

// A booking column named like a translated column hides the translated one
// in the join, which names the two apart by suffixes: throws the error of
// the first use of a hidden column, in the order in which a month first
// uses them. Nothing happens when `clashing` is empty.
void fail_on_hidden_translated_column(const std::vector<std::string_view>& clashing);

// Fremdmarke / Standort_egal flags; make "99" for foreign makes and site code
// "0000" for foreign makes and sites of no interest.
void normalise_codes(Table& translated);

// The make list: one entry per distinct (make, make code) of the translated
// rows, first appearance kept, stably sorted by make. A month's lists come
// from the normalised translation rows that join, in JoinOrder's order,
// which gives the same first appearances.
std::vector<MakeEntry> make_list(const Table& translated);
// The site list: one entry per distinct (make, site, site code), first
// appearance kept, stably sorted by make and site.
std::vector<SiteEntry> site_list(const Table& translated);

}  // namespace tarvek
