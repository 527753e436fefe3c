#include "export/write_month.h"

#include <future>
#include <memory>
#include <optional>

#include "mapping/records.h"
#include "output/hbv_fields.h"
#include "output/hbv_xml.h"
#include "output/report_csv.h"
#include "platform/folder.h"
#include "table/control_characters.h"
#include "table/error.h"
#include "table/log_render.h"
#include "table/names.h"

namespace tarvek {

namespace {

// Make and site codes come from the translation file; a control character
// there cannot go into the XML document, and the error names that file.
void check_list_texts(const MonthDocument& doc) {
  auto check = [&](const std::string& text, std::string_view column, const std::string& entry) {
    for (unsigned char c : text)
      if (forbidden_in_xml(c))
        throw Error(platform::shown_path(doc.translation_file) + ": control character " +
                    printable(std::string(1, static_cast<char>(c))) + " in " + std::string(column) + " of " + entry +
                    ": it cannot be written to the XML document");
  };
  for (const MakeEntry& m : doc.makes) {
    check(m.make, names::kMake, "make " + m.make);
    check(m.make_code, names::kMakeCode, "make " + m.make);
  }
  for (const SiteEntry& s : doc.sites) {
    const std::string entry = "make " + s.make + ", site " + s.site;
    check(s.make, names::kMake, entry);
    check(s.site, names::kSite, entry);
    check(s.site_code, names::kSiteCode, entry);
  }
}

// Writes the month's XML document, its header's time read from `clock` now,
// to a temporary file in `staged` and flushes it; renamed into place by
// staged.put_in_place(), after the files beside it.
void stage_document(StagedFiles& staged, const MonthPlan& plan, const Table& records, const Clock& clock) {
  const MonthDocument& doc = *plan.document;
  check_list_texts(doc);
  const std::vector<HeaderField> header =
      hbv_header(plan.period, doc.first_month_of_financial_year, doc.makes, doc.sites, clock());
  staged.stage(plan.files.xml, [&](const TextSink& sink) {
    stream_hbv_document(header, doc.makes, doc.sites, doc.record_elements, records, sink);
  });
  staged.flush_each();
}

// The XML document of a month with data, made on a thread of its own while
// the writer does the month's other steps: the records, reduced from the
// working table, then the document, staged in `staged` (which must outlive
// this object).
class DocumentBeside {
 public:
  DocumentBeside(StagedFiles& staged, const MonthPlan& plan, const Clock& clock) {
    size_entry_ = size_entry_promise_.get_future();
    done_ = std::async(std::launch::async, [this, &staged, &plan, &clock, working = plan.working] {
      std::optional<Table> records;
      try {
        records.emplace(records_table(*working));
        size_entry_promise_.set_value(size_text(*records));
      } catch (...) {
        size_entry_promise_.set_exception(std::current_exception());
        throw;
      }
      stage_document(staged, plan, *records, clock);
    });
  }
  // Leaving, the document's thread is waited for.
  ~DocumentBeside() {
    if (done_.valid()) done_.wait();
  }
  DocumentBeside(const DocumentBeside&) = delete;
  DocumentBeside& operator=(const DocumentBeside&) = delete;

  // Log entry 16, the records' size, once they are reduced; throws what
  // reducing them threw.
  std::string size_entry() { return size_entry_.get(); }
  // Waits until the document is staged; throws what making it threw.
  void wait_staged() { done_.get(); }

 private:
  std::promise<std::string> size_entry_promise_;
  std::future<std::string> size_entry_;
  std::future<void> done_;
};

// The steps before the staged files are put in place.
class StepWriter {
 public:
  StepWriter(MonthPlan& plan, ProtocolLog& log, StagedFiles& files) : plan_(plan), log_(log), files_(files) {}

  void operator()(const OpenLog&) { log_.open(plan_.files.protocol_log); }
  void operator()(const LogEntry& e) {
    if (e.level == LogEntry::Level::kError)
      log_.error(e.message);
    else
      log_.info(e.message);
  }
  void operator()(const StagedFile& f) {
    switch (f.content) {
      case StagedFile::Content::kText:
        files_.stage(f.path, f.text);
        break;
      case StagedFile::Content::kInvalidRows:
        files_.stage(f.path, [&](const TextSink& sink) { stream_report_csv(invalid_rows(*plan_.working), false, sink); });
        break;
      case StagedFile::Content::kWorkingCopy:
        files_.stage(f.path, [&](const TextSink& sink) { stream_report_csv(*plan_.working, false, sink); });
        break;
    }
  }
  void operator()(const ReduceRecords&) {
    if (document_) {
      log_.info(document_->size_entry());
    } else {
      records = records_table(*plan_.working);
      log_.info(size_text(records));
    }
    plan_.working.reset();  // the staged copies were made before
  }

  // The document made beside these steps, whose records give log entry 16;
  // null when the records are reduced here.
  void reduce_beside(DocumentBeside* document) { document_ = document; }

  Table records;

 private:
  DocumentBeside* document_ = nullptr;
  MonthPlan& plan_;
  ProtocolLog& log_;
  StagedFiles& files_;
};

}  // namespace

std::optional<std::string> write_month(MonthPlan& plan, MonthOutput& out, const Clock& clock) {
  StagedFiles& files = out.staged;
  StepWriter writer(plan, out.log, files);
  StagedFiles document(out.files);  // outlives the thread that may write it
  std::optional<DocumentBeside> beside;
  try {
    if (plan.prepare_folders) prepare_period_folders(out.files, plan.files);
    // Once the folders are cleared of a killed run's temporary files.
    if (plan.document_beside && plan.document && !plan.failure) {
      beside.emplace(document, plan, clock);
      writer.reduce_beside(&*beside);
    }
    for (MonthStep& step : plan.steps) {
      std::visit(writer, step);
      step = OpenLog{};  // what the step held goes now, not with the month
    }
    if (plan.failure) std::rethrow_exception(plan.failure);
  } catch (...) {
    try {
      files.put_in_place();
    } catch (const Error&) {  // the month's own failure is the one to report
    }
    throw;
  }
  files.put_in_place();
  if (!plan.document) return std::nullopt;

  // The XML file marks the month as done, so it is written last: a run that
  // stops before it leaves a month that the next run exports again whole.
  // Nor may it outlive a power loss that the files beside it do not: their
  // renames reach the disk before the XML file is renamed into place.
  if (beside)
    beside->wait_staged();
  else
    stage_document(document, plan, writer.records, clock);
  sync_folder(out.files, plan.files.info_dir);
  sync_folder(out.files, plan.files.year_dir);
  document.put_in_place();
  sync_folder(out.files, plan.files.year_dir);
  return plan.files.xml;
}

}  // namespace tarvek
