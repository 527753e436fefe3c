#include "output/text_buffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace tarvek {
namespace {

// Pieces of every size, written through append, push_back and the cursor,
// come out in order after the text the buffer continued, however far they
// outgrow the room reserved at first.
TEST(TextBuffer, KeepsEveryPieceInOrderAcrossGrowth) {
  const std::size_t sizes[] = {0, 1, 7, 300, 65535, 65536, 65537, 200000, 3};
  for (const std::size_t reserved : {std::size_t{0}, std::size_t{10}, std::size_t{1} << 20}) {
    SCOPED_TRACE(reserved);
    TextBuffer out("head;", reserved);
    std::string expected = "head;";
    char fill = 'a';
    for (const std::size_t n : sizes) {
      const std::string piece(n, fill);
      out.append(piece);
      out.push_back('|');
      char* p = out.room(3);
      p[0] = '1';
      p[1] = '2';
      out.advance_to(p + 2);  // room not used up is not text
      expected += piece + "|12";
      fill = fill == 'z' ? 'a' : static_cast<char>(fill + 1);
    }
    EXPECT_EQ(std::move(out).take(), expected);
  }
}

// With a sink, the same pieces reach it in order, in pieces of bounded size,
// and nothing is left once finished.
TEST(TextBuffer, ASinkReceivesTheSameTextInPieces) {
  const std::size_t sizes[] = {0, 1, 7, 300, 65536, 3 << 20, 5, (1 << 20) - 1, 2};
  std::string expected, received;
  std::size_t largest = 0;
  {
    TextBuffer out([&](std::string_view piece) {
      received += piece;
      largest = std::max(largest, piece.size());
    });
    char fill = 'a';
    for (const std::size_t n : sizes) {
      const std::string piece(n, fill);
      out.append(piece);
      out.push_back('|');
      expected += piece + "|";
      fill = static_cast<char>(fill + 1);
    }
    out.finish();
  }
  EXPECT_TRUE(received == expected);
  EXPECT_LE(largest, std::size_t{3 << 20}) << "a piece is at most the largest single append";
}

}  // namespace
}  // namespace tarvek
