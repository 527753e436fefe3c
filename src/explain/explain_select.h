// What a key of tarvek-explain picks out of a month worked out with a trace:
// a dealer account picks its bookings (its statistics twins included) and
// the accounts they reach; an SKR51 account, or the accounts that sum into a
// record, pick the bookings that reach them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "export/month_trace.h"
#include "table/table.h"

namespace tarvek {

// The balance row of the carry-forward booking, which has none.
inline constexpr std::size_t kNoBalanceRow = SIZE_MAX;

enum class KeyKind { kDealerAccount, kSkrAccount, kRecord };
// "dealer_account", "skr51_account", "record".
std::string_view key_kind_name(KeyKind kind);
// "dealer account", "SKR51 account", "CostAccountingString".
std::string_view key_kind_title(KeyKind kind);

struct Selection {
  KeyKind kind = KeyKind::kDealerAccount;
  std::vector<std::uint8_t> bookings;      // by booking row
  std::vector<std::uint8_t> translations;  // by translation row: joined by a picked booking
  std::vector<std::string> accounts;       // the SKR51 accounts reached, in text order
  // A dealer account: the key and the statistics spellings of its bookings,
  // in order of first booking; the balance rows of the key that the month
  // looked at, those it left out included (zero amounts, an opening row of
  // a profit-and-loss account), and the key's other rows of periods that
  // begin with `year`, in row order.
  std::vector<std::string> dealer_accounts;
  std::vector<std::size_t> balance_rows;
};

// The key as a dealer account: its bookings are those under it and those
// made from its balance rows; its translation rows are those the bookings
// joined and its own. nullopt when it has neither a booking nor a balance
// row that the month looked at.
std::optional<Selection> select_dealer_account(const MonthTrace& trace, std::string_view key, std::string_view year);

// The key as an SKR51 account of the month's pivot (its total row is none);
// nullopt when it is none.
std::optional<Selection> select_skr51_account(const MonthTrace& trace, std::string_view key);

// The bookings that reach the SKR51 accounts `accounts` (texts in text
// order); `kind` says what the key was.
Selection select_accounts(const MonthTrace& trace, std::vector<std::string> accounts, KeyKind kind);

// The rows of `working` (a working table with Konto_Nr_SKR51) whose account
// is one of `accounts`, one mark per row.
std::vector<std::uint8_t> rows_of_accounts(const Table& working, const std::vector<std::string>& accounts);

}  // namespace tarvek
