// Column names and fixed texts that the pipeline shares. Texts inside the
// tool are Latin-1 bytes, so the names with an umlaut are spelled in bytes.
#pragma once

#include <string_view>

namespace tarvek::names {

inline constexpr std::string_view kDealerAccount = "Konto_Nr_H\xE4ndler";
inline constexpr std::string_view kSkrAccount = "Konto_Nr_SKR51";
inline constexpr std::string_view kMake = "Marke";
inline constexpr std::string_view kMakeCode = "Marke_HBV";
inline constexpr std::string_view kSite = "Standort";
inline constexpr std::string_view kSiteCode = "Standort_HBV";
inline constexpr std::string_view kBookkeepPeriod = "Bookkeep Period";
inline constexpr std::string_view kDebitAmount = "Debit Amount";
inline constexpr std::string_view kCreditAmount = "Credit Amount";
inline constexpr std::string_view kDebitQuantity = "Debit Quantity";
inline constexpr std::string_view kCreditQuantity = "Credit Quantity";
inline constexpr std::string_view kAmount = "amount";
inline constexpr std::string_view kPeriod = "period";
inline constexpr std::string_view kAccount = "Konto_Nr";
inline constexpr std::string_view kCostCentre = "Kostenstelle";
inline constexpr std::string_view kSalesChannel = "Absatzkanal";
inline constexpr std::string_view kCostCarrier = "Kostentr\xE4ger";
inline constexpr std::string_view kCumulatedYear = "CumulatedYear";
inline constexpr std::string_view kOpeningBalance = "OpeningBalance";
inline constexpr std::string_view kCarryForwardAccount = "01-01-0861-00-00-00";

}  // namespace tarvek::names
