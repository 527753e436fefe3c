/*
 * Checks the text a ProtocolLog leaves on disk: the prefix of an entry, line ends, encoding, and
 * what opening, closing and failing do to the file. The tests write through the fixture's log and
 * mostly read the file back while it is still open, so an entry held back in a buffer would show
 * up as missing text. Expected texts spell out CR LF, so the comparison relies on read_file
 * returning the bytes as they are.
 */
#include "export/protocol_log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "table/error.h"
#include "table/table.h"
#include "test_support.h"

namespace tarvek {
namespace {

using testing::read_file;

class ProtocolLogTest : public ::testing::Test {
 protected:
  // Also runs after a test that closed the log itself or whose open failed, so close has to be
  // harmless on a closed log.
  void TearDown() override { log.close(); }
  std::string path(const std::string& name) const { return (scratch_ / name).string(); }

  // Declared before log and therefore destroyed after it, so the folder outlives the log writing
  // into it.
  testing::ScratchFolder scratch_;
  ProtocolLog log;
};

TEST_F(ProtocolLogTest, EachEntryIsInTheFileAsSoonAsItIsMade) {
  const std::string p = path("protokoll_2023-04.log");
  log.open(p);
  EXPECT_TRUE(std::filesystem::exists(p));
  EXPECT_EQ(read_file(p), "");

  log.info("Gewinn/Verlustvortrag");
  std::string expected = "INFO:root:Gewinn/Verlustvortrag\r\n";
  EXPECT_EQ(read_file(p), expected);

  log.info("0.0");
  expected += "INFO:root:0.0\r\n";
  EXPECT_EQ(read_file(p), expected);

  log.error("ABBRUCH!!! Keine Daten vorhanden!");
  expected += "ERROR:root:ABBRUCH!!! Keine Daten vorhanden!\r\n";
  EXPECT_EQ(read_file(p), expected);
}

TEST_F(ProtocolLogTest, OnlyTheFirstLineOfAnEntryIsPrefixed) {
  const std::string p = path("multi.log");
  log.open(p);
  log.info("k  v\na  1\n\nlast");
  log.info("");
  log.error("one\r\ntwo");  // a CR LF inside the message stays one line break
  EXPECT_EQ(read_file(p),
            "INFO:root:k  v\r\na  1\r\n\r\nlast\r\n"
            "INFO:root:\r\n"
            "ERROR:root:one\r\ntwo\r\n");
}

TEST_F(ProtocolLogTest, Latin1IsWrittenAsUtf8) {
  const std::string p = path("utf8.log");
  log.open(p);
  log.info("[Konto_Nr_H\xE4ndler, Kostentr\xE4ger]");
  // Bytes from 0x80 up become two each: 0x80 gives C2 80, so it is read as Latin-1 and not as the
  // euro sign of Windows-1252.
  log.info("\x80\xA0\xFF~");
  EXPECT_EQ(read_file(p),
            "INFO:root:[Konto_Nr_H\xC3\xA4ndler, Kostentr\xC3\xA4ger]\r\n"
            "INFO:root:\xC2\x80\xC2\xA0\xC3\xBF~\r\n");
}

TEST_F(ProtocolLogTest, OpeningEmptiesTheFileAndClosesThePreviousLog) {
  const std::string first = path("first.log");
  const std::string second = path("second.log");
  log.open(first);
  log.info("old try");
  log.open(first);  // the same period tried again starts from an empty log
  EXPECT_EQ(read_file(first), "");
  log.info("new try");
  log.open(second);
  log.info("next period");
  EXPECT_EQ(read_file(first), "INFO:root:new try\r\n");
  EXPECT_EQ(read_file(second), "INFO:root:next period\r\n");
}

TEST_F(ProtocolLogTest, WritingToAClosedLogDoesNothing) {
  const std::string p = path("closed.log");
  log.open(p);
  log.info("a");
  log.close();
  log.info("b");
  log.error("c");
  log.close();
  EXPECT_EQ(read_file(p), "INFO:root:a\r\n");
}

TEST_F(ProtocolLogTest, OpenFailureNamesThePathAndLeavesNoLogOpen) {
  const std::string good = path("good.log");
  const std::string bad = path("missing/info/protokoll_2023-04.log");
  log.open(good);
  try {
    // The folders are not created on the way. The good log is closed although the new one fails to
    // open, so "lost" below reaches no file and raises no error.
    log.open(bad);
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(std::string(e.what()), testing::shown(bad) + ": cannot open protocol log: No such file or directory");
  }
  log.info("lost");
  EXPECT_EQ(read_file(good), "");
}

TEST_F(ProtocolLogTest, WriteFailureNamesThePath) {
  const std::optional<std::filesystem::path> device = testing::full_device();
  if (!device) GTEST_SKIP() << "no device that is always full here";
  // Opening the device succeeds; the error has to come from info itself, as the entry is written
  // out at once.
  log.open(device->string());
  try {
    log.info("x");
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(std::string(e.what()), testing::shown(device->string()) + ": cannot write protocol log: No space left on device");
  }
}

}  // namespace
}  // namespace tarvek
