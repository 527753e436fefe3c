// What the month's XML file on disk holds of the records a road shows: the
// Record elements of a key read from the file, and the one line that names
// how the file differs from what the month makes now.

#include <gtest/gtest.h>

#include "explain/explain_disk.h"
#include "test_support.h"

namespace tarvek {
namespace {

using Leaves = std::vector<std::pair<std::string, std::string>>;
using testing::ScratchFolder;

// Builds one record as nine name and text pairs in a fixed order. Period01 has to stay last: the
// comparison test drops or renames the final pair to make its cases, and its expected text counts
// 9 leaves.
Leaves record_of(const std::string& account, const std::string& cas, const std::string& period01) {
  return {{"Account", account}, {"Make", "01"},      {"Site", "01"},           {"Origin", "21"},
          {"SalesChannel", "01"}, {"CostCarrier", "50"}, {"CostAccountingString", cas}, {"Decimals", "2"},
          {"Period01", period01}};
}

// Writes the records in the order given. Names and texts go in unescaped, so a caller must not
// pass markup characters such as < or &.
std::string document_of(const std::vector<Leaves>& records) {
  std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<HbvData>\r\n  <RecordList>\r\n";
  for (const Leaves& r : records) {
    xml += "    <Record>\r\n";
    for (const auto& [name, text] : r) xml += "      <" + name + ">" + text + "</" + name + ">\r\n";
    xml += "    </Record>\r\n";
  }
  return xml + "  </RecordList>\r\n</HbvData>\r\n";
}

TEST(DiskRecords, OnlyTheRecordsOfTheKeysAreRead) {
  ScratchFolder dir;
  const std::string xml = (dir.path() / "export_2024-03.xml").string();
  // Two of the three records share the CostAccountingString 0202420170 under different accounts,
  // so one key has to bring back both, in file order, and leave 8100 out.
  testing::write_file(xml, document_of({record_of("8100", "0101210150", "-100"), record_of("8420", "0202420170", "1"),
                                        record_of("9144", "0202420170", "2")}));
  // The first argument is the path that is opened; the second is the name that messages use in its
  // place, as the expected problem text below shows.
  const DiskRecords disk = read_disk_records(xml, "Export/2024/export_2024-03.xml", {"0202420170"});
  EXPECT_EQ(disk.state, DiskRecords::State::kRead);
  ASSERT_EQ(disk.records.size(), 2u);
  EXPECT_EQ(disk.records[0], record_of("8420", "0202420170", "1"));
  EXPECT_EQ(disk.records[1], record_of("9144", "0202420170", "2"));

  EXPECT_EQ(read_disk_records((dir.path() / "none.xml").string(), "none.xml", {"1"}).state,
            DiskRecords::State::kMissing);
  // Account is still open when Record closes, so the text is not well formed, although the key 1
  // asked for stands in it before the fault.
  testing::write_file(xml, "<Record><CostAccountingString>1</CostAccountingString><Account>4</Record>");
  const DiskRecords broken = read_disk_records(xml, "Export/2024/export_2024-03.xml", {"1"});
  EXPECT_EQ(broken.state, DiskRecords::State::kUnreadable);
  EXPECT_EQ(broken.problem, "Export/2024/export_2024-03.xml cannot be read as an XML document near byte 0");
}

TEST(CompareWithDisk, OneLineNamesTheFirstDifference) {
  const std::string file = "Export/2024/export_2024-03.xml";
  const Leaves now = record_of("8100", "0101210150", "-100012");
  // The first nine leaves stay equal, so no single value differs and the note has to fall back on
  // the counts, 10 there and 9 now.
  Leaves more_leaves = now;
  more_leaves.emplace_back("Period02", "0");
  // The leaf count and the text stay the same and only the name changes. The note therefore
  // reports Period01 as (none) on disk, just as when the leaf is absent.
  Leaves renamed = now;
  renamed.back().first = "Period03";
  // Keys of the records the month makes now. A disk record whose key is not in this set counts as
  // no longer made: 9144 does even with the same CostAccountingString, while a changed Period01
  // leaves the key as it is.
  const std::set<std::string> made = {record_key(now)};
  const struct {
    const char* name;
    DiskRecords disk;
    // No value means the file and the month agree.
    std::optional<std::string> note;
    std::size_t on_disk_only;
  } cases[] = {
      {"the same", {DiskRecords::State::kRead, "", {now}}, std::nullopt, 0},
      {"another value", {DiskRecords::State::kRead, "", {record_of("8100", "0101210150", "-99999")}},
       file + " was made from other inputs: record 0101210150 of account 8100 has Period01 -99999 there, -100012 now",
       0},
      {"more leaves on disk", {DiskRecords::State::kRead, "", {more_leaves}},
       file + " was made from other inputs: record 0101210150 of account 8100 has 10 leaves there, 9 now", 0},
      {"fewer leaves on disk", {DiskRecords::State::kRead, "", {Leaves(now.begin(), now.end() - 1)}},
       file + " was made from other inputs: record 0101210150 of account 8100 has Period01 (none) there, -100012 now",
       0},
      {"another leaf", {DiskRecords::State::kRead, "", {renamed}},
       file + " was made from other inputs: record 0101210150 of account 8100 has Period01 (none) there, -100012 now",
       0},
      {"record missing", {DiskRecords::State::kRead, "", {}},
       file + " was made from other inputs: it has no record 0101210150 of account 8100", 0},
      {"a record no longer made", {DiskRecords::State::kRead, "", {now, record_of("9144", "0101210150", "5")}},
       file + " was made from other inputs: it holds a record the month no longer makes: record 0101210150 of "
              "account 9144",
       1},
      {"both", {DiskRecords::State::kRead, "", {record_of("8100", "0101210150", "1"), record_of("9144", "0101210150", "5"),
                                               record_of("9145", "0101210150", "5")}},
       file + " was made from other inputs: record 0101210150 of account 8100 has Period01 1 there, -100012 now; it "
              "holds 2 records the month no longer makes: record 0101210150 of account 9144, record 0101210150 of "
              "account 9145",
       2},
      {"missing file", {DiskRecords::State::kMissing, "", {}}, file + " does not exist: the month is not exported yet",
       0},
      {"unreadable file", {DiskRecords::State::kUnreadable, file + " cannot be read", {}}, file + " cannot be read", 0},
  };
  for (const auto& c : cases) {
    // The reason in the last argument is passed for every case, but it may appear only in the note
    // for a missing file.
    const DiskComparison got =
        compare_with_disk(c.disk, file, {RoadRecord{now, {}, false}}, made, "the month is not exported yet");
    EXPECT_EQ(got.note, c.note) << c.name;
    // A missing or unreadable file also counts as not agreeing, since both leave a note.
    EXPECT_EQ(got.agrees, !c.note) << c.name;
    ASSERT_EQ(got.on_disk_only.size(), c.on_disk_only) << c.name;
    for (const RoadRecord& r : got.on_disk_only) EXPECT_TRUE(r.on_disk_only) << c.name;
  }
}

}  // namespace
}  // namespace tarvek
