// The element names of the HbvData document, written by the XML writer and
// read back by the record reader and the converters. The leaves of a Record
// are the records table's columns of the same names (table/names.h): the
// seven key fields of ACCOUNT_INFO, Decimals, the period columns and
// CumulatedYear.
#pragma once

#include <string_view>

#include "table/names.h"

namespace tarvek::hbv {

// The root and its four children, in document order.
inline constexpr std::string_view kHbvData = "HbvData";
inline constexpr std::string_view kHeader = "Header";
inline constexpr std::string_view kMakeList = "MakeList";
inline constexpr std::string_view kBmCodeList = "BmCodeList";
inline constexpr std::string_view kRecordList = "RecordList";

// The ten leaves of the header, in document order.
inline constexpr std::string_view kCountry = "Country";
inline constexpr std::string_view kMainBmCode = "MainBmCode";
inline constexpr std::string_view kMonth = "Month";
inline constexpr std::string_view kYear = "Year";
inline constexpr std::string_view kCurrency = "Currency";
inline constexpr std::string_view kNumberOfMakes = "NumberOfMakes";
inline constexpr std::string_view kNumberOfSites = "NumberOfSites";
inline constexpr std::string_view kExtractionDate = "ExtractionDate";
inline constexpr std::string_view kExtractionTime = "ExtractionTime";
inline constexpr std::string_view kBeginFiscalYear = "BeginFiscalYear";

// An entry of the make list and its two leaves.
inline constexpr std::string_view kMakeListEntry = "MakeListEntry";
inline constexpr std::string_view kMake = names::kExportMake;
inline constexpr std::string_view kMakeCode = "MakeCode";

// An entry of the site list and its three leaves (Make as above).
inline constexpr std::string_view kBmCodeEntry = "BmCodeEntry";
inline constexpr std::string_view kSite = names::kExportSite;
inline constexpr std::string_view kBmCode = "BmCode";

// One export record; its leaves are named by record_elements (hbv_fields.h).
inline constexpr std::string_view kRecord = "Record";
inline constexpr std::string_view kDecimals = names::kDecimals;
inline constexpr std::string_view kOpeningBalance = names::kOpeningBalance;
inline constexpr std::string_view kCumulatedYear = names::kCumulatedYear;

}  // namespace tarvek::hbv
