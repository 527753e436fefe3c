#include "export/write_month.h"

#include <memory>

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
    records = records_table(*plan_.working);
    plan_.working.reset();  // the staged copies were made before
    log_.info(size_text(records));
  }

  Table records;

 private:
  MonthPlan& plan_;
  ProtocolLog& log_;
  StagedFiles& files_;
};

}  // namespace

std::optional<std::string> write_month(MonthPlan& plan, MonthOutput& out, const Clock& clock) {
  StagedFiles& files = out.staged;
  StepWriter writer(plan, out.log, files);
  try {
    if (plan.prepare_folders) prepare_period_folders(out.files, plan.files);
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
  const MonthDocument& doc = *plan.document;
  check_list_texts(doc);
  sync_folder(out.files, plan.files.info_dir);
  sync_folder(out.files, plan.files.year_dir);
  write_hbv_file(out.files, plan.files.xml,
                 hbv_header(plan.period, doc.first_month_of_financial_year, doc.makes, doc.sites, clock()),
                 doc.makes, doc.sites, doc.record_elements, writer.records);
  sync_folder(out.files, plan.files.year_dir);
  return plan.files.xml;
}

}  // namespace tarvek
