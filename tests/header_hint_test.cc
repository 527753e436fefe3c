// The note added to a missing-column error: it names what the header shows
// about how the file was saved, and nothing when the header looks right.
#include "ledger/header_hint.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarvek {
namespace {

constexpr const char* kUtf8 = " (the header looks UTF-8 encoded: save it as CSV in Latin-1 / Windows-1252)";
constexpr const char* kBom =
    " (the file starts with a UTF-8 byte-order mark: save it as CSV in Latin-1 / Windows-1252)";

TEST(HeaderHint, NamesWhatTheHeaderShows) {
  struct Case {
    std::vector<std::string> names;
    std::string hint;
  };
  const Case cases[] = {
      {{"Konto_Nr_H\xE4ndler", "Bookkeep Period"}, ""},
      {{"Konto", "Periode"}, ""},
      {{}, ""},
      // A lone field with a comma in a file whose other names are fine: no
      // separator hint, the header has more than one field.
      {{"a,b", "c"}, ""},
      {{"Konto_Nr_H\xC3\xA4ndler", "Bookkeep Period"}, kUtf8},
      {{"Konto", "Beschreibung \xC3\xBC"}, kUtf8},
      {{"\xEF\xBB\xBFKonto_Nr_H\xC3\xA4ndler", "Bookkeep Period"}, kBom},
      {{"Konto_Nr_H\xE4ndler,Bookkeep Period"}, " (the header is a single field holding \",\": the separator must be \";\")"},
      {{"Konto_Nr_H\xE4ndler\tBookkeep Period"}, " (the header is a single field holding tabs: the separator must be \";\")"},
      {{"\xEF\xBB\xBFKonto,Periode"},
       " (the file starts with a UTF-8 byte-order mark: save it as CSV in Latin-1 / Windows-1252; "
       "the header is a single field holding \",\": the separator must be \";\")"},
  };
  for (const Case& c : cases) EXPECT_EQ(header_hint(c.names), c.hint) << c.names.size() << " names";
}

}  // namespace
}  // namespace tarvek
