// What the export of one month leaves behind, as plain data: the month is
// worked out first (TARVEK::work_out_month) and its plan carried out after
// (write_month). So the next month can be worked out while this one is
// written, and a month that fails still leaves exactly the log entries and
// files that come before its failure.
//
// A month with data goes, in order:
//   prepare the folders (when the scheduler asks) · open the protocol log ·
//   log entries 1-4 and 6-15 · stage the debug report · stage the
//   invalid-rows file and the CSV copy · reduce the records (log entry 16) ·
//   stage the unmapped-account report (when there are unmapped bookings) ·
//   put the staged files in place · write the XML document, the month's
//   done mark.
// A month without data ends after log entry 5 and has no document.
#pragma once

#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "export/folder_layout.h"
#include "ledger/period.h"
#include "mapping/make_site.h"
#include "table/table.h"

namespace tarvek {

// Opens the month's protocol log, emptied.
struct OpenLog {};

struct LogEntry {
  enum class Level { kInfo, kError } level;
  std::string message;  // Latin-1
};

// A file of the month, written under a temporary name now and put in place
// with the others after the last step.
struct StagedFile {
  enum class Content {
    kText,         // `text` as it stands
    kInvalidRows,  // the rows of the validated working table that failed validation
    kWorkingCopy,  // the validated working table whole
  };
  std::string path;
  Content content = Content::kText;
  std::string text;  // kText only
};

// The records are reduced from the validated working table, and their size
// is logged (entry 16).
struct ReduceRecords {};

using MonthStep = std::variant<OpenLog, LogEntry, StagedFile, ReduceRecords>;

// The XML document: what it needs besides the records.
struct MonthDocument {
  std::vector<MakeEntry> makes;
  std::vector<SiteEntry> sites;
  std::vector<std::string> record_elements;  // the leaves of every Record, in order
  int first_month_of_financial_year = 0;
  std::string translation_file;  // named when a make or site text cannot go into the document
};

struct MonthPlan {
  Period period;
  PeriodFiles files;
  // The scheduler's months first make their year and info folders and clear
  // them of a killed run's temporary files.
  bool prepare_folders = false;
  // A run with threads to spare has the XML document made on a thread of its
  // own while the month's other files are written; it is still put in place
  // after them. A run of one thread makes it after them, its file calls in
  // the same order every time.
  bool document_beside = false;
  std::vector<MonthStep> steps;
  // The validated working table that the staged copies and the records come
  // from; null until the month got that far.
  std::shared_ptr<const Table> working;
  // Written after the staged files are in place; nullopt for a month without
  // data or one that failed.
  std::optional<MonthDocument> document;
  // Where the month failed: thrown after the steps, once the files staged
  // before it are in place.
  std::exception_ptr failure;

  void log_info(std::string latin1_message) {
    steps.emplace_back(std::in_place_type<LogEntry>, LogEntry{LogEntry::Level::kInfo, std::move(latin1_message)});
  }
  void log_error(std::string latin1_message) {
    steps.emplace_back(std::in_place_type<LogEntry>, LogEntry{LogEntry::Level::kError, std::move(latin1_message)});
  }
  void stage(std::string path, StagedFile::Content content, std::string text = {}) {
    steps.emplace_back(std::in_place_type<StagedFile>, StagedFile{std::move(path), content, std::move(text)});
  }
};

}  // namespace tarvek
