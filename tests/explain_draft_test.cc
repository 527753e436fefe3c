// The draft of translation rows for the dealer accounts without translation:
// the nearest translated account as the hint, the translation file's own
// dialect, and rows that the translation reader takes once filled in.

#include <gtest/gtest.h>

#include "explain/explain_draft.h"
#include "ledger/input_csv.h"
#include "ledger/translation.h"
#include "table/names.h"
#include "test_support.h"

namespace tarvek {
namespace {

using testing::ScratchFolder;

// Saved in Latin-1: \xE4 is a single byte, and the expected drafts compare it unchanged. The seven
// columns here decide how many separators a drafted row needs before its hint.
const std::string kHeader = "Konto_Nr_H\xE4ndler;Konto_Nr_SKR51;Marke;Marke_HBV;Standort;Standort_HBV;Bezeichnung";

// The two 8420 rows differ only by _STK and lead to different SKR51 accounts, so a hint that
// ignored the suffix would show. The last two rows both begin with 01-02-, which sets up a tie for
// the nearest beginning.
std::string translation_bytes() {
  return kHeader + "\r\n" +
         "2-8420-41;02-02-8420-41-01-01;02;2210;02;34;Erl\xF6se\r\n"
         "2-8420_STK-41;02-02-9144-41-01-01;02;2210;02;34;Stunden\r\n"
         "01-02-4999-11-01-01;01-02-4999-11-01-01;01;1844;02;34;Sonstiges\r\n"
         "01-02-7010-11-01-01;01-02-7010-11-01-01;01;1844;02;34;Wareneinsatz\r\n";
}

// Goes through the file reader, so a filled-in draft is checked by the same path as the fixture.
// Each call overwrites the one file in the folder.
Table translation_of(const std::string& bytes, const ScratchFolder& dir) {
  const std::string path = (dir.path() / "Kontenrahmen_uebersetzt.csv").string();
  testing::write_file(path, bytes);
  return translation_table(read_translation_file(path), path);
}

TEST(NearestTranslated, SameAccountNumberElseTheLongestCommonBeginning) {
  ScratchFolder dir;
  const Table translation = translation_of(translation_bytes(), dir);
  const struct {
    std::string account, hint;
  } cases[] = {
      {"2-8420-42", "same account number: 2-8420-41 -> 02-02-8420-41-01-01"},
      {"2-8420_STK-42", "same account number: 2-8420_STK-41 -> 02-02-9144-41-01-01"},
      {"01-02-4999-11-01-00", "same account number: 01-02-4999-11-01-01 -> 01-02-4999-11-01-01"},
      {"01-02-8990-11-01-01", "same beginning: 01-02-4999-11-01-01 -> 01-02-4999-11-01-01"},
      {"Z", ""},
  };
  // 01-02-8990 shares six characters with both 4999 and 7010, and the hint must name 4999, the
  // earlier row. Z shares no beginning with any row and gets an empty hint.
  for (const auto& c : cases) EXPECT_EQ(nearest_translated(translation, c.account), c.hint) << c.account;
}

TEST(DraftText, RowsInTheTranslationFilesDialectThatReadBackOnceFilled) {
  ScratchFolder dir;
  const Table translation = translation_of(translation_bytes(), dir);
  // The raw bytes supply the header and the line ends, while the table supplies the hints. H;1
  // contains the separator, so its row must come out quoted.
  const std::string draft = draft_text(translation_bytes(), "data/Kontenrahmen_uebersetzt.csv", translation,
                                       {"2-8420-42", "H;1"});
  EXPECT_EQ(draft, kHeader + ";Hinweis\r\n" +
                       "2-8420-42;;;;;;;same account number: 2-8420-41 -> 02-02-8420-41-01-01\r\n"
                       "\"H;1\";;;;;;;\r\n");
  // Filled in as the accountant would: the SKR51 account and the make/site
  // columns; the hint stays as an extra column.
  std::string filled = draft;
  const std::string row = "2-8420-42;;;;;;;";
  // Both the old and the new text end at the seventh separator, so the hint behind it stays in the
  // eighth column and the Bezeichnung is left empty.
  filled.replace(filled.find(row), row.size(), "2-8420-42;02-02-8420-42-01-01;02;2210;02;34;;");
  // 12 is the length of the text searched for: five characters for the quoted account and seven
  // separators. Had the draft no such row, replace would throw on npos.
  filled.replace(filled.find("\"H;1\";;;;;;;"), 12, "\"H;1\";01-01-4000-10-01-01;01;1844;01;12;;");
  const Table back = translation_of(filled, dir);
  const Column& dealer = back.at(names::kDealerAccount);
  const Column& skr = back.at(names::kSkrAccount);
  ASSERT_GE(back.rows(), 2u);
  EXPECT_EQ(dealer.text(0), "2-8420-42");
  EXPECT_EQ(skr.text(0), "02-02-8420-42-01-01");
  EXPECT_EQ(dealer.text(1), "H;1");
  EXPECT_EQ(skr.text(1), "01-01-4000-10-01-01");
  // A file whose lines end in LF alone gets a draft of such lines.
  std::string lf = translation_bytes();
  // Removes just the \r of each pair, so the \n stays as the line end.
  for (std::size_t at; (at = lf.find("\r\n")) != std::string::npos;) lf.erase(at, 1);
  EXPECT_EQ(draft_text(lf, "t.csv", translation, {"Z"}), kHeader + ";Hinweis\nZ;;;;;;;\n");
  EXPECT_EQ(testing::error_of([&] { draft_text("A;B\r\n", "t.csv", translation, {"Z"}); }),
            "t.csv: no column Konto_Nr_H\xE4ndler to draft rows under");
}

TEST(DraftText, NeverIntoTheDataFolder) {
  const struct {
    std::string path, folder;
    bool inside;
  } cases[] = {
      {"/base/data/draft.csv", "/base/data", true},
      {"/base/data/../data/./draft.csv", "/base/data", true},
      {"/base/data//sub/draft.csv", "/base/./data/", true},
      {"/base/draft.csv", "/base/data", false},
      {"/base/data2/draft.csv", "/base/data", false},
      {"/base/data", "/base/data", false},
  };
  // The paths are compared after . and .. and doubled slashes are resolved. A bare text prefix
  // would wrongly take /base/data2 as inside /base/data, and the folder itself does not count as
  // inside.
  for (const auto& c : cases) EXPECT_EQ(inside_folder(c.path, c.folder), c.inside) << c.path;
}

}  // namespace
}  // namespace tarvek
