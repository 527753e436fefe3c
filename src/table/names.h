// Column names and fixed texts that the pipeline shares. Texts inside the
// tool are Latin-1 bytes, so the names with an umlaut are spelled in bytes.
#pragma once

#include <array>
#include <string_view>

namespace tarvek::names {

inline constexpr std::string_view kDealerAccount = "Konto_Nr_H\xE4ndler";
inline constexpr std::string_view kSkrAccount = "Konto_Nr_SKR51";
inline constexpr std::string_view kMake = "Marke";
inline constexpr std::string_view kMakeCode = "Marke_HBV";
inline constexpr std::string_view kSite = "Standort";
inline constexpr std::string_view kSiteCode = "Standort_HBV";
// The columns the translation gives a booking of its dealer account.
inline constexpr std::array<std::string_view, 5> kTranslatedColumns = {kSkrAccount, kMake, kMakeCode, kSite,
                                                                       kSiteCode};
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
// The period columns are this followed by the month's number in the fiscal
// year, two digits: Period01 to Period12.
inline constexpr std::string_view kPeriodColumnPrefix = "Period";
inline constexpr std::string_view kOpeningBalance = "OpeningBalance";
inline constexpr std::string_view kCarryForwardAccount = "01-01-0861-00-00-00";
// Flags of the translated bookings: a make the benchmark does not know (its
// code starts "0000"), and a site of no interest to it.
inline constexpr std::string_view kForeignMake = "Fremdmarke";
inline constexpr std::string_view kSiteOfNoInterest = "Standort_egal";
// The flag column of the duplicate report of the translation file.
inline constexpr std::string_view kDuplicated = "duplicated";
inline constexpr std::string_view kBalanceFlag = "Bilanz";
inline constexpr std::string_view kAccountKind = "Kontoart";
inline constexpr std::string_view kAccountClass = "Konto_1";
// The export names of the six segment columns, given at validation.
inline constexpr std::string_view kExportMake = "Make";
inline constexpr std::string_view kExportSite = "Site";
inline constexpr std::string_view kExportAccount = "Account";
inline constexpr std::string_view kExportOrigin = "Origin";  // the cost centre
inline constexpr std::string_view kExportSalesChannel = "SalesChannel";
inline constexpr std::string_view kExportCostCarrier = "CostCarrier";
inline constexpr std::string_view kCostAccountingString = "CostAccountingString";
inline constexpr std::string_view kIsNumeric = "IsNumeric";
inline constexpr std::string_view kDecimals = "Decimals";
// The make number of every make the benchmark does not know: foreign makes in
// the make list, and rows of the working table whose make has no code.
inline constexpr std::string_view kOtherMake = "99";

}  // namespace tarvek::names

namespace tarvek {

// The seven key fields of an export record, in order: records are grouped by
// them, and every Record of the XML document starts with them.
inline constexpr std::array<std::string_view, 7> ACCOUNT_INFO = {
    names::kExportAccount, names::kExportMake,         names::kExportSite,           names::kExportOrigin,
    names::kExportSalesChannel, names::kExportCostCarrier, names::kCostAccountingString};

}  // namespace tarvek
