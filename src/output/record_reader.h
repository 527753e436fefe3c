// Reading the Record elements of an HbvData document back: the records of
// the first RecordList below the root, each as the names and texts of its
// child elements (its leaves). The XML parser finds them for the converters
// and for comparing a month worked out anew with its file on disk; the status
// overview, which reads many large files, only counts them with a scan of
// the bytes that gives the same number for every document the export writes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/tuning.h"

namespace pugi {
class xml_node;
}

namespace tarvek {

// One child element of a Record: its tag name and its text, both UTF-8 as the
// parser gives them (a document declared in another encoding is converted).
struct RecordLeaf {
  std::string name;
  std::string text;
};
using RecordLeaves = std::vector<RecordLeaf>;

// The text of the first leaf named `name`, or nullptr; never fails.
const std::string* leaf_text(const RecordLeaves& leaves, std::string_view name);

// The child elements of `element` in document order. The text of a child is
// its character data before its first own child element, CDATA included and
// comments skipped; a child without text gives "". Never fails.
RecordLeaves leaves_of(const pugi::xml_node& element);

class RecordReader {
 public:
  // Reads the document at `path` whole and parses it; nothing outside the
  // file is loaded and no entity beyond the five of XML is expanded. Throws
  // Error "<path>: cannot read: <reason>", "<path>: cannot parse XML:
  // <what> at offset <n>" for a document that is not well-formed, and
  // "<path>: no RecordList element below the root".
  explicit RecordReader(const std::string& path);
  ~RecordReader();
  RecordReader(const RecordReader&) = delete;
  RecordReader& operator=(const RecordReader&) = delete;

  // The number of Record children of the RecordList; never fails.
  std::size_t count() const;
  // Calls visit(number, leaves) for each Record child of the RecordList in
  // document order, numbered from 1; its other children are skipped. What
  // `visit` throws is passed on.
  void for_each(const std::function<void(std::size_t number, const RecordLeaves& leaves)>& visit) const;
  // The Records with a leaf `name` whose text is `text` (UTF-8), in document
  // order; never fails.
  std::vector<RecordLeaves> with_leaf(std::string_view name, std::string_view text) const;

 private:
  struct Parsed;
  std::unique_ptr<Parsed> parsed_;
};

// The number of Record elements of the file at `path`, counted without
// parsing: start tags "<Record" followed by '>', '/' or white space, found in
// pieces of `piece_bytes` (a tag across two pieces counts once). For a
// document the export writes, this is RecordReader(path).count(). nullopt
// when no regular file stands there (absent, a folder, a pipe); throws Error
// naming the file when it exists but cannot be read.
std::optional<std::uint64_t> count_record_elements(const std::string& path,
                                                   std::size_t piece_bytes = kReadPieceBytes);

}  // namespace tarvek
