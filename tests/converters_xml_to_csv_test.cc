// Records of an XML document as CSV rows: convert_to_row, convert_xml_to_csv.
#include "output/converters.h"

#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "converter_folder.h"
#include "march_document.h"
#include "table/error.h"
#include "test_support.h"

namespace tarvek {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using Converters = testing::ConverterFolder;

// ---- convert_to_row --------------------------------------------------------

TEST(ConvertToRow, TextsOfTheChildElementsInDocumentOrder) {
  // Each element inside Record puts one case to the row builder; the text and the comment between
  // elements must add nothing.
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string(
      "<Record>"
      "<A>x</A>"                      // plain text
      "<B/>"                          // no text
      "<C></C>"                       // no text either
      "<D>p<!-- note -->q</D>"        // a comment does not cut the text
      "<E>a<![CDATA[<b>]]>c</E>"      // CDATA belongs to the text
      "<F>t<G>inner</G>tail</F>"      // text up to the first child element
      "<H>&lt;1&amp;2&gt;</H>"        // built-in entities
      "ignored text between"
      "<!-- comment between -->"
      "</Record>"));
  // Seven elements give seven texts, the empty ones included, so the fields stay in step. D joins
  // "p" and "q" across the comment, and E joins three pieces. F stops at its child G: "inner" gets
  // no field of its own and "tail" is dropped.
  EXPECT_EQ(convert_to_row(doc.child("Record")),
            (std::vector<std::string>{"x", "", "", "pq", "a<b>c", "t", "<1&2>"}));
  // An element without children gives a row without fields, not a row with one empty field.
  EXPECT_TRUE(convert_to_row(doc.child("Record").child("B")).empty());
}

// ---- convert_xml_to_csv ----------------------------------------------------

TEST_F(Converters, XmlToCsvWholeFile) {
  // Only Record elements of the first RecordList count, so Other and the second list must leave no
  // trace in the CSV. The two records have different child names on purpose.
  const std::string xml = put("in.xml",
                              "<?xml version=\"1.0\" ?>\r\n"
                              "<HbvData>\r\n"
                              "  <Header><Country>DE</Country></Header>\r\n"
                              "  <RecordList>\r\n"
                              "    <Record>\r\n"
                              "      <Account>8000</Account>\r\n"
                              "      <Site>K\xC3\xB6ln</Site>\r\n"
                              "      <Origin/>\r\n"
                              "      <Note>a;b</Note>\r\n"
                              "      <Quote>say \"hi\" &amp; go</Quote>\r\n"
                              "    </Record>\r\n"
                              "    <Other><X>not a record</X></Other>\r\n"
                              "    <Record>\r\n"
                              "      <Site>01</Site>\r\n"
                              "      <Account>9000</Account>\r\n"
                              "      <Text>x\r\ny</Text>\r\n"
                              "      <Pad> 7 </Pad>\r\n"
                              "      <Blank> </Blank>\r\n"
                              "    </Record>\r\n"
                              "  </RecordList>\r\n"
                              "  <RecordList><Record><Z>second list</Z></Record></RecordList>\r\n"
                              "</HbvData>\r\n");
  const std::string csv = path("out.csv");
  EXPECT_TRUE(convert_xml_to_csv(xml, csv));
  // The header follows the first Record; the second row its own children.
  // Line breaks inside a text reach the parser as LF.
  EXPECT_EQ(read_file(csv),
            "Account;Site;Origin;Note;Quote\r\n"
            "8000;K\xF6ln;;\"a;b\";\"say \"\"hi\"\" & go\"\r\n"
            "01;9000;\"x\ny\"; 7 ; \r\n");
  // No temporary file may stay beside the input and the result.
  EXPECT_EQ(entries(), (std::set<std::string>{"in.xml", "out.csv"}));
}

// The document the export writes: one row of its thirteen leaves.
TEST_F(Converters, XmlToCsvOfAnExportedDocument) {
  const std::string xml = put("export_2023-03.xml", testing::march_document());
  const std::string csv = path("out.csv");
  // Texts are copied, not read as numbers: 0101110000 keeps its leading zero and -0 its sign.
  convert_xml_to_csv(xml, csv);
  EXPECT_EQ(read_file(csv),
            "Account;Make;Site;Origin;SalesChannel;CostCarrier;CostAccountingString;Decimals;OpeningBalance;"
            "Period01;Period02;Period03;CumulatedYear\r\n"
            "8000;01;01;11;00;00;0101110000;2;0;-123456;0;-0;-123456\r\n");
}

TEST_F(Converters, XmlToCsvDeclaredLatin1Document) {
  // The literal is split after \xDF because a hex escape takes in every hex digit that follows,
  // and the "e" would be one.
  const std::string xml = put("in.xml",
                              "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"
                              "<R><RecordList><Record><Stra\xDF" "e>M\xFCnster</Stra\xDF" "e></Record></RecordList></R>");
  const std::string csv = path("out.csv");
  convert_xml_to_csv(xml, csv);
  // The declared encoding is honoured: each special letter, in the element name as in the text,
  // comes out as the same single byte.
  EXPECT_EQ(read_file(csv), "Stra\xDF" "e\r\nM\xFCnster\r\n");
}

TEST_F(Converters, XmlToCsvReplacesAnExistingFile) {
  const std::string xml = put("in.xml", "<R><RecordList><Record><A>1</A></Record></RecordList></R>");
  // The old file is longer than the six bytes of the new one, so writing over it without cutting
  // it off would leave a tail.
  const std::string csv = put("out.csv", "old contents that are longer than the new\r\n");
  convert_xml_to_csv(xml, csv);
  EXPECT_EQ(read_file(csv), "A\r\n1\r\n");
}

TEST_F(Converters, XmlToCsvFailuresLeaveNoCsvFile) {
  struct Case {
    const char* what;
    const char* xml;  // nullptr: the file does not exist
    std::string message;
  };
  const std::string x = path("in.xml");
  // Only the path is formed here; the file itself is written anew for each case.
  const std::string shown_x = testing::shown(x);  // as the messages name it
  // Offsets count bytes from 0. In the unclosed document of 53 bytes, 52 is the last one; 57 is
  // the "j" of junk, right after the closing root tag; in <R/><S/> 5 is the name S, one past its
  // bracket. Records count from 1. In the euro case two good records come first, so the failure
  // falls in the middle of the conversion, and the sharp s before the euro sign passes because
  // Latin-1 has it.
  const std::vector<Case> cases = {
      {"missing file", nullptr, shown_x + ": cannot read: No such file or directory"},
      {"empty file", "", shown_x + ": cannot parse XML: No document element found at offset 0"},
      {"unclosed element", "<R><RecordList><Record><A>1</A></Record></RecordList>",
       shown_x + ": cannot parse XML: Start-end tags mismatch at offset 52"},
      {"text after the root", "<R><RecordList><Record><A>1</A></Record></RecordList></R>junk",
       shown_x + ": cannot parse XML: text outside the root element at offset 57"},
      {"second root", "<R/><S/>", shown_x + ": cannot parse XML: more than one root element at offset 5"},
      {"no RecordList", "<R><Records><Record><A>1</A></Record></Records></R>",
       shown_x + ": no RecordList element below the root"},
      {"RecordList deeper down", "<R><X><RecordList><Record><A>1</A></Record></RecordList></X></R>",
       shown_x + ": no RecordList element below the root"},
      {"RecordList without Record", "<R><RecordList><Rec><A>1</A></Rec></RecordList></R>",
       shown_x + ": RecordList has no Record"},
      {"euro sign in the third Record",
       "<R><RecordList>"
       "<Record><Site>01</Site></Record>"
       "<Record><Site>02</Site></Record>"
       "<Record><Make>01</Make><Site>Gro\xC3\x9F \xE2\x82\xAC</Site></Record>"
       "</RecordList></R>",
       shown_x + ": Record 3, <Site>: character U+20AC cannot be written in Latin-1"},
      {"character beyond the basic plane", "<R><RecordList><Record><A>\xF0\x9F\x98\x80</A></Record></RecordList></R>",
       shown_x + ": Record 1, <A>: character U+1F600 cannot be written in Latin-1"},
      {"element name beyond Latin-1", "<R><RecordList><Record><A\xC5\x93>1</A\xC5\x93></Record></RecordList></R>",
       shown_x + ": Record 1, element name <A\xC5\x93>: character U+0153 cannot be written in Latin-1"},
      {"Latin-1 byte in a UTF-8 document", "<R><RecordList><Record><A>K\xF6ln</A></Record></RecordList></R>",
       shown_x + ": Record 1, <A>: invalid UTF-8 byte sequence"},
  };
  for (const Case& c : cases) {
    for (bool csv_exists : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (csv_exists ? ", CSV file exists" : ""));
      // Starts each pass with an empty folder, so that an input or a CSV from the pass before
      // cannot hide a failure. The missing file case depends on this.
      fs::remove_all(dir_);
      fs::create_directory(dir_);
      if (c.xml != nullptr) put("in.xml", c.xml);
      if (csv_exists) put("out.csv", "old\r\n");
      // Taken after the files of this case are written, so it includes out.csv only in the second
      // pass.
      const std::set<std::string> before = entries();
      try {
        convert_xml_to_csv(x, path("out.csv"));
        ADD_FAILURE() << "no error";
      } catch (const Error& e) {
        EXPECT_EQ(e.what(), c.message);
      }
      EXPECT_EQ(entries(), before);  // nothing created, no temporary file left
      if (csv_exists) {
        // The names alone would not show a file that was emptied or half written; the old bytes
        // must still be there.
        EXPECT_EQ(read_file(path("out.csv")), "old\r\n");
      }
    }
  }
}

}  // namespace
}  // namespace tarvek
