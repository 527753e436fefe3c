// Translation of the bookings to SKR51 accounts: the inner join with the
// translation table on the dealer account, the normalisation of foreign makes
// and sites of no interest, and the make and site lists of the period.
#pragma once

#include <cstdint>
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
  explicit TranslationIndex(const Table& translation);
  // The account's rows in table order; nullptr when it has none.
  const std::vector<std::uint32_t>* rows_of(std::string_view dealer_account) const;

 private:
  // Looked up by std::string_view, which this abseil does not take for a string.
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return absl::Hash<std::string_view>{}(s); }
  };
  struct Equal {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const { return a == b; }
  };
  absl::flat_hash_map<std::string, std::vector<std::uint32_t>, Hash, Equal> rows_;
};

// Rows of one dealer account stand together, accounts in order of first
// appearance; within an account, booking order, then translation order. The
// result holds the `carried` booking columns and the five translation
// columns; `index` is the index of `translation`.
Table join_translation(const Table& bookings, const Table& translation, const TranslationIndex& index,
                       const std::vector<std::string_view>& carried);

// Fremdmarke / Standort_egal flags; make "99" for foreign makes and site code
// "0000" for foreign makes and sites of no interest.
void normalise_codes(Table& translated);

std::vector<MakeEntry> make_list(const Table& translated);
std::vector<SiteEntry> site_list(const Table& translated);

}  // namespace tarvek
