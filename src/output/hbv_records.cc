#include "output/hbv_records.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

#include "output/hbv_vocabulary.h"
#include "output/text_forms.h"
#include "output/xml_lines.h"
#include "table/control_characters.h"
#include "table/error.h"
#include "table/names.h"
#include "table/number_text.h"

namespace tarvek {

namespace {

// What can keep a record leaf from being written.
enum class LeafFault : std::uint8_t { None, InfiniteAmount, ControlCharacter };

// The leaf line of a text: empty element, "0" for "nan", else the escaped
// text in `built`; a view without data when the text holds a forbidden
// control character.
std::string_view text_leaf(const Leaf& leaf, std::string_view text, std::string& built) {
  if (text.empty()) return leaf.empty;
  if (text == "nan") return leaf.zero;
  built += leaf.open;
  if (!append_xml_text(built, text)) return {};
  built += leaf.close;
  return built;
}

// A short piece of a line (a leaf's tags) copied with one fixed-size move;
// the writer makes room for kShortRoom bytes past any line it writes.
constexpr std::size_t kShortRoom = 48;
class ShortPiece {
 public:
  explicit ShortPiece(std::string_view text) : text_(text) {
    if (text.size() <= kShortRoom) std::memcpy(padded_, text.data(), text.size());
  }
  std::size_t size() const { return text_.size(); }
  char* write(char* p) const {
    if (text_.size() <= kShortRoom) std::memcpy(p, padded_, kShortRoom);
    else std::memcpy(p, text_.data(), text_.size());
    return p + text_.size();
  }

 private:
  std::string text_;
  char padded_[kShortRoom] = {};
};

char* write_bytes(char* p, std::string_view text) {
  std::memcpy(p, text.data(), text.size());
  return p + text.size();
}

// The most bytes that one Latin-1 byte takes escaped: '"' as "&quot;".
constexpr std::size_t kEscapedByteRoom = 6;

// The leaves of one record element, written by a form chosen once from the
// kind of its column, so that the row loop reads the column's own storage
// without a kind switch per cell. Numbers and flags need no escaping, and a
// text is escaped once per distinct text.
class LeafWriter {
 public:
  // `source` is the element's column, or null when the table has none.
  LeafWriter(const Leaf& leaf, const Column* source)
      : leaf_(&leaf), open_(leaf.open), close_(leaf.close), zero_(leaf.zero) {
    widest_ = zero_.size();
    if (source == nullptr) return;
    at_ = source->arrays();
    const std::size_t tags = open_.size() + close_.size();
    switch (source->kind()) {
      case ColumnKind::Text:
        form_ = Form::Text;
        texts_.emplace(*source);
        widest_ = std::max({widest_, leaf.empty.size(),
                            tags + kEscapedByteRoom * (source->pool() ? source->pool()->longest() : 0)});
        break;
      case ColumnKind::Int:
        form_ = Form::Int;
        widest_ = std::max(widest_, tags + kIntTextRoom);
        break;
      case ColumnKind::Double:
        form_ = Form::Double;
        widest_ = std::max(widest_, tags + kHundredthsRoom);
        break;
      case ColumnKind::Flag:
        form_ = Form::Flag;
        widest_ = std::max(widest_, tags + 5);
        break;
      case ColumnKind::Mixed:
        form_ = Form::Mixed;
        widest_ = std::max({widest_, leaf.empty.size(), tags + kHundredthsRoom});
        for (std::size_t r = 0; r < source->size(); ++r)
          if (at_.cells[r].kind == CellKind::Text)
            widest_ = std::max(widest_, tags + kEscapedByteRoom * at_.cells[r].text.size());
        break;
    }
  }

  // The most bytes that write() puts down for a row; it may touch
  // kShortRoom bytes more.
  std::size_t widest() const { return widest_; }

  // Writes the leaf of one row at `p` as value_text gives its value and
  // returns its end; a missing cell and an absent column give "0". Sets
  // `fault` and returns nothing when the leaf cannot be written.
  char* write(char* p, std::size_t row, LeafFault& fault) {
    if (form_ == Form::Zero || (at_.missing != nullptr && at_.missing[row] != 0)) return zero_.write(p);
    switch (form_) {
      case Form::Zero: break;
      case Form::Text: {
        const std::string_view line =
            texts_->get(at_.codes[row], [this](std::string_view text, std::string& built) {
              return text_leaf(*leaf_, text, built);
            });
        if (line.data() == nullptr) {
          fault = LeafFault::ControlCharacter;
          return nullptr;
        }
        return write_bytes(p, line);
      }
      case Form::Int: return close_.write(write_int_text(open_.write(p), at_.ints[row]));
      case Form::Double:
        if (std::isinf(at_.doubles[row])) {
          fault = LeafFault::InfiniteAmount;
          return nullptr;
        }
        return close_.write(write_hundredths(open_.write(p), at_.doubles[row]));
      case Form::Flag:
        p = open_.write(p);
        p = at_.flags[row] != 0 ? write_bytes(p, "True") : write_bytes(p, "False");
        return close_.write(p);
      case Form::Mixed: return write_cell(p, at_.cells[row], fault);
    }
    return p;
  }

 private:
  enum class Form : std::uint8_t { Zero, Text, Int, Double, Flag, Mixed };

  // A cell of a mixed column, by the cell's own kind.
  char* write_cell(char* p, const Cell& cell, LeafFault& fault) {
    bool infinite = false;
    const std::string_view text = value_text(CellView::of(cell), scratch_, infinite);
    if (infinite) {
      fault = LeafFault::InfiniteAmount;
      return nullptr;
    }
    line_.clear();
    if (!append_leaf(line_, *leaf_, text)) {
      fault = LeafFault::ControlCharacter;
      return nullptr;
    }
    return write_bytes(p, line_);
  }

  const Leaf* leaf_;
  ShortPiece open_, close_, zero_;
  std::size_t widest_ = 0;
  Form form_ = Form::Zero;
  ColumnArrays at_;                  // the column's storage; all null for an absent column
  std::optional<TextForms> texts_;  // Text only
  std::string scratch_, line_;      // Mixed only
};

// How an error names the record of `row`: by its Account, "?" without that
// column.
std::string record_name(const Column* account, std::size_t row) {
  std::string acc = "?";
  if (account != nullptr) {
    const CellView c = account->view(row);
    bool infinite = false;
    std::string scratch;
    acc = value_text(c, scratch, infinite);
    if (infinite) acc = c.d > 0 ? "inf" : "-inf";
  }
  return "record <Account " + printable(acc) + ">";
}

}  // namespace

void append_record_list(TextBuffer& out, const std::vector<std::string>& record_elements, const Table& records) {
  const std::size_t rows = records.rows();
  const ElementLines list = element_lines(hbv::kRecordList, 1), record = element_lines(hbv::kRecord, 2);
  if (rows == 0) {
    out.append(list.empty);
    return;
  }
  std::vector<Leaf> leaves;
  leaves.reserve(record_elements.size());
  for (const std::string& name : record_elements) leaves.push_back(make_leaf(name, 3));
  std::vector<LeafWriter> writers;  // each points at its leaf, which stays in place
  writers.reserve(record_elements.size());
  for (std::size_t e = 0; e < leaves.size(); ++e) writers.emplace_back(leaves[e], records.find(record_elements[e]));

  const Column* account = records.find(names::kExportAccount);

  out.append(list.open);
  if (record_elements.empty()) {
    for (std::size_t r = 0; r < rows; ++r) out.append(record.empty);
    out.append(list.close);
    return;
  }
  // Room for the longest record a row can make is made once per row, so
  // that the leaves are written without a check each.
  const ShortPiece record_open(record.open), record_close(record.close);
  std::size_t record_room = record_open.size() + record_close.size() + kShortRoom;
  for (const LeafWriter& w : writers) record_room += w.widest();
  for (std::size_t r = 0; r < rows; ++r) {
    char* p = record_open.write(out.room(record_room));
    for (std::size_t e = 0; e < writers.size(); ++e) {
      LeafFault fault = LeafFault::None;
      p = writers[e].write(p, r, fault);
      switch (fault) {
        case LeafFault::None: break;
        case LeafFault::InfiniteAmount:
          throw Error("XML: infinite amount in <" + leaves[e].name + "> of " + record_name(account, r));
        case LeafFault::ControlCharacter:
          throw Error("XML: control character in <" + leaves[e].name + "> of " + record_name(account, r));
      }
    }
    out.advance_to(record_close.write(p));
  }
  out.append(list.close);
}

}  // namespace tarvek
