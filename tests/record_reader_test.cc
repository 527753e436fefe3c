/*
 * Checks two ways of getting at the records of an export XML file: RecordReader, which parses the
 * document and hands out the leaves of each record, and count_record_elements, which counts Record
 * start tags block by block without parsing. Documents are built with hbv_document or written by
 * hand, stored in a scratch folder and read back. The two ways differ on bad input: the reader
 * fails with a message naming the file, while the count still gives a figure for unfinished text
 * and nullopt for a missing file or a folder.
 */
#include "output/record_reader.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <filesystem>
#include <string>
#include <vector>

#include "export/clock.h"
#include "ledger/fiscal_calendar.h"
#include "output/hbv_fields.h"
#include "output/hbv_xml.h"
#include "status_files.h"
#include "table/error.h"
#include "test_support.h"

namespace tarvek {
namespace {

namespace fs = std::filesystem;
using testing::rights_bind;
using testing::ScratchFolder;
using testing::xml_with_records;
using testing::write_file;

// "name=text" of every leaf, in order.
std::vector<std::string> shown(const RecordLeaves& leaves) {
  std::vector<std::string> out;
  for (const RecordLeaf& leaf : leaves) out.push_back(leaf.name + "=" + leaf.text);
  return out;
}

// A January document as the export writes it, with three records.
std::string january_document() {
  Table records;
  records.add(Column::of_texts("Account", {"8000", "8100", "8000"}));
  records.add(Column::of_texts("Make", {"01", "01", "02"}));
  // Latin-1 in the table but UTF-8 when read back. The ampersand only survives if the writer
  // escapes it and the reader undoes that.
  records.add(Column::of_texts("Site", {"K\xF6ln", "01", "A&B"}));
  records.add(Column::of_texts("Origin", {"11", "11", "11"}));
  records.add(Column::of_texts("SalesChannel", {"00", "00", "00"}));
  records.add(Column::of_texts("CostCarrier", {"00", "00", "00"}));
  records.add(Column::of_texts("CostAccountingString", {"0101110000", "0101110000", "0201110000"}));
  records.add(Column::of_ints("Decimals", {2, 2, 2}));
  records.add(Column::of_doubles("OpeningBalance", {0.0, 0.0, 1.5}));
  // Amounts are read back in hundredths without a decimal point: -1234.56 becomes -123456. The
  // -0.001 rounds to zero but keeps its sign, hence the "-0" expected for the third record.
  records.add(Column::of_doubles("Period01", {-1234.56, 2.0, -0.001}));
  records.add(Column::of_doubles("CumulatedYear", {-1234.56, 2.0, 1.499}));
  std::vector<std::string> columns;
  for (const PeriodEntry& e : bookkeep_filter(Period(2024, 1), kFirstMonthOfFinancialYear)) columns.push_back(e.column);
  const std::vector<MakeEntry> makes = {{"01", "1844"}};
  const std::vector<SiteEntry> sites = {{"01", "01", "12"}};
  // A fixed clock gives the header the same time on every run, so the document does not change
  // between runs.
  return hbv_document(hbv_header(Period(2024, 1), kFirstMonthOfFinancialYear, makes, sites,
                                 fixed_clock(2024, 2, 3, 4, 5, 6)()),
                      makes, sites, record_elements(columns, 2), records);
}

TEST(RecordReader, ReadsBackTheRecordsTheExportWrites) {
  ScratchFolder dir;
  const std::string path = (dir.path() / "export.xml").string();
  const std::string document = january_document();
  write_file(path, document);

  const RecordReader reader(path);
  EXPECT_EQ(reader.count(), 3u);
  std::vector<std::vector<std::string>> all;
  reader.for_each([&](std::size_t number, const RecordLeaves& leaves) {
    // Numbers start at 1. At this point all holds the records before this one, so the first call
    // sees size 0 and expects 1.
    EXPECT_EQ(number, all.size() + 1);
    all.push_back(shown(leaves));
  });
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0], (std::vector<std::string>{"Account=8000", "Make=01", "Site=K\xC3\xB6ln", "Origin=11",
                                              "SalesChannel=00", "CostCarrier=00", "CostAccountingString=0101110000",
                                              "Decimals=2", "OpeningBalance=0", "Period01=-123456",
                                              "CumulatedYear=-123456"}));
  // Leaves keep the order of the elements in the document, so index 2 is Site and index 9 is
  // Period01, as in the full list above.
  EXPECT_EQ(all[2][2], "Site=A&B");
  EXPECT_EQ(all[2][9], "Period01=-0");

  // Matches the first two records; the third has 0201110000. The whole text must be equal, so the
  // mere beginning "0101" finds nothing below.
  const std::vector<RecordLeaves> found = reader.with_leaf("CostAccountingString", "0101110000");
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(*leaf_text(found[0], "Account"), "8000");
  EXPECT_EQ(*leaf_text(found[1], "Account"), "8100");
  // A leaf the record lacks gives a null pointer, not an empty text, so a caller must test the
  // result before dereferencing it.
  EXPECT_EQ(leaf_text(found[1], "Period02"), nullptr);
  EXPECT_TRUE(reader.with_leaf("CostAccountingString", "0101").empty());
  EXPECT_TRUE(reader.with_leaf("Site", "K\xF6ln").empty());  // texts are UTF-8
  EXPECT_EQ(reader.with_leaf("Site", "K\xC3\xB6ln").size(), 1u);

  // The count without parsing agrees, wherever the pieces end.
  for (std::size_t piece = 1; piece <= document.size() + 9; piece += piece < 64 ? 1 : 97)
    ASSERT_EQ(count_record_elements(path, piece), 3u) << "pieces of " << piece << " bytes";
  EXPECT_EQ(count_record_elements(path), 3u);
}

// The parser reads any well-formed document: only the Record children of the
// first RecordList count, and a leaf's text is its character data before its
// first child element.
TEST(RecordReader, TheRecordsOfTheFirstRecordListOnly) {
  ScratchFolder dir;
  const std::string path = (dir.path() / "other.xml").string();
  write_file(path,
             "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
             "<Root><Record><A>outside</A></Record>\n"
             "<RecordList><!-- <Record><A>comment</A></Record> -->\n"
             "  <Record><A>1<!-- c -->2</A><B><![CDATA[<x>]]></B><C/><D>t<E>inner</E></D></Record>\n"
             "  <Other><Record><A>nested</A></Record></Other>\n"
             "  <Record><A>M\xFCnster</A></Record>\n"
             "</RecordList>\n"
             "<RecordList><Record><A>second list</A></Record></RecordList></Root>\n");
  const RecordReader reader(path);
  EXPECT_EQ(reader.count(), 2u);
  std::vector<std::vector<std::string>> all;
  reader.for_each([&](std::size_t, const RecordLeaves& leaves) { all.push_back(shown(leaves)); });
  // A joins the text on both sides of its comment to "12", and CDATA arrives as plain text. C is
  // empty but still a leaf. D stops at its child E, which does not become a leaf of the record.
  // The byte FC is decoded by the encoding the document declares.
  EXPECT_EQ(all, (std::vector<std::vector<std::string>>{{"A=12", "B=<x>", "C=", "D=t"}, {"A=M\xC3\xBCnster"}}));
  // This record sits below Other and not directly below RecordList, so the search passes over it
  // just as the count does.
  EXPECT_EQ(reader.with_leaf("A", "nested").size(), 0u);
}

TEST(RecordReader, AnEmptyRecordListIsADocumentWithoutRecords) {
  ScratchFolder dir;
  const std::string path = (dir.path() / "empty.xml").string();
  write_file(path, "<HbvData>\r\n  <RecordList/>\r\n</HbvData>\r\n");
  // An empty RecordList is accepted, whereas a document lacking the element altogether is refused,
  // as the next test shows.
  const RecordReader reader(path);
  EXPECT_EQ(reader.count(), 0u);
  reader.for_each([](std::size_t, const RecordLeaves&) { ADD_FAILURE() << "a record"; });
  EXPECT_EQ(count_record_elements(path), 0u);
}

TEST(RecordReader, FailuresNameTheFile) {
  ScratchFolder dir;
  const std::string path = (dir.path() / "bad.xml").string();
  struct Case {
    const char* xml;  // nullptr: no file
    std::string message;
  };
  // Offsets count bytes from 0 and point at the name of the offending tag. In the mismatch case 9
  // + 12 bytes precede "</", so the name starts at 23; the second root's name starts at 11, after
  // the 10 bytes of the first element and one "<".
  const std::vector<Case> cases = {
      {nullptr, path + ": cannot read: No such file or directory"},
      {"<HbvData><RecordList></HbvData>", path + ": cannot parse XML: Start-end tags mismatch at offset 23"},
      {"<HbvData/><HbvData/>", path + ": cannot parse XML: more than one root element at offset 11"},
      {"<HbvData><Records/></HbvData>", path + ": no RecordList element below the root"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // Clears what the case before left, so the nullptr case works at any place in the table.
    // Removing a file that does not exist is no error.
    std::filesystem::remove(path);
    if (c.xml != nullptr) write_file(path, c.xml);
    EXPECT_EQ(testing::error_of([&] { RecordReader reader(path); }), c.message);
  }
  // Where the reader fails with a message, the count answers nullopt for a missing file and for a
  // folder.
  EXPECT_EQ(count_record_elements((dir.path() / "absent.xml").string()), std::nullopt);
  EXPECT_EQ(count_record_elements(dir.path().string()), std::nullopt);
}

TEST(CountRecordElements, CountsRecordStartTagsInAnyBlockSize) {
  struct Case {
    const char* name;
    std::string xml;
    std::uint64_t records;
  };
  // "<Record" counts once the next character ends the name: here ">", "/", a blank, a tab or a CR.
  // At the end of the text nothing follows it, so "<Record><Record" gives 1. An empty file gives 0
  // and not nullopt.
  const std::vector<Case> cases = {
      {"export layout", xml_with_records(5), 5},
      {"no records", xml_with_records(0), 0},
      {"empty file", "", 0},
      {"tag at the very end, unfinished", "<Record><Record", 1},
      {"empty element and attributes", "<Record/><Record a=\"1\"><Record\t/><Record\r\n>", 4},
      {"other names that begin alike", "<RecordList><Records><Record_x><RecordCount>", 0},
      {"end tags are no elements", "<Record></Record></Record>", 1},
      {"back to back", "<Record><Record><Record>", 3},
  };
  for (const Case& c : cases) {
    ScratchFolder dir;
    const fs::path file = dir.path() / "export.xml";
    write_file(file, c.xml);
    // Every block size up to past the whole text, so that each tag straddles
    // a block end somewhere.
    for (std::size_t block = 1; block <= c.xml.size() + 9; ++block) {
      std::optional<std::uint64_t> got = count_record_elements(file.string(), block);
      // Has to stop the test on failure, as the next line dereferences the optional.
      ASSERT_TRUE(got.has_value()) << c.name;
      ASSERT_EQ(*got, c.records) << c.name << ", block of " << block << " bytes";
      // Sizes up to 65 are tried one by one. From there the loop's own increment makes the step
      // 98: 65, 163, 261 and so on.
      if (block > 64) block += 97;  // large texts: a sample of the sizes
    }
    EXPECT_EQ(count_record_elements(file.string()), c.records) << c.name;
  }
}

TEST(CountRecordElements, NothingReadableAsAFileGivesNoFigure) {
  ScratchFolder dir;
  EXPECT_EQ(count_record_elements((dir.path() / "absent.xml").string()), std::nullopt);
  fs::create_directories(dir.path() / "folder.xml");
  EXPECT_EQ(count_record_elements((dir.path() / "folder.xml").string()), std::nullopt);
#ifndef _WIN32
  // A pipe is no file, and opening it for reading would wait for a writer.
  // (Windows keeps no pipes in folders.)
  ASSERT_EQ(::mkfifo((dir.path() / "pipe.xml").c_str(), 0600), 0);
  EXPECT_EQ(count_record_elements((dir.path() / "pipe.xml").string()), std::nullopt);
#endif
  EXPECT_EQ(count_record_elements((dir.path() / "absent/below.xml").string()), std::nullopt);
}

TEST(CountRecordElements, UnreadableFileIsAnErrorNamingIt) {
  // A superuser, for one, can read a file whatever its permissions say, and then no error would
  // arise.
  if (!rights_bind()) GTEST_SKIP() << "taking the read right away does not stop reading here";
  ScratchFolder dir;
  const fs::path file = dir.path() / "locked.xml";
  write_file(file, xml_with_records(1));
  // The file is still there but closed to reading. That must raise an Error, unlike the absent
  // file above, which gives nullopt.
  fs::permissions(file, fs::perms::none);
  try {
    count_record_elements(file.string());
    FAIL() << "no error";
  } catch (const Error& e) {
    // Only the file name is looked for, which leaves the rest of the wording open.
    EXPECT_NE(std::string(e.what()).find("locked.xml"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace tarvek
