#include "output/text_buffer.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace tarvek
