/*
 * Fields become column cells one at a time: the inline push() takes the common cases and hands the
 * rest to the functions here. Numbers go into doubles_ and, while the column can still be Int,
 * into ints_ too, so dropping ints_ later needs no conversion. The first text discards both, and
 * from then on fields are only kept as written.
 */
#include "ledger/column_builders.h"

#include <charconv>

#include "table/reserve_large.h"
#include "table/table.h"

namespace tarvek {

TextColumnBuilder::TextColumnBuilder(std::string name, std::size_t rows, bool missing_words)
    : column_(std::move(name), ColumnKind::Text), missing_words_(missing_words) {
  column_.reserve(rows);
}

void TextColumnBuilder::make_last(std::string_view s) {
  // An empty text marks an unused slot, so an empty field bypasses the slots and goes to the pool.
  Recent* slot = s.empty() ? nullptr : &recent_[recent_slot(s)];
  if (slot != nullptr && !slot->text.empty() && column_builders_detail::same_text(slot->text, s)) {
    last_code_ = slot->code;
  } else {
    last_code_ = column_.intern(s);
    if (slot != nullptr) *slot = {column_.text_of_code(last_code_), last_code_};
  }
  last_ = column_.text_of_code(last_code_);
  has_last_ = true;
}

NumberColumnBuilder::NumberColumnBuilder(std::size_t rows, bool never_int) : int_column_(!never_int) {
  reserve_large(doubles_, rows);
  if (int_column_) ints_.reserve(rows);
}

void NumberColumnBuilder::push_written_otherwise(std::string_view s) {
  const NumberText t = scan_number(s);
  if (!t.ok) {
    push_no_number(s);
    return;
  }
  if (!missing_.empty()) missing_.push_back(0);
  if (t.whole) {
    // Whole numbers (most quantities are "0") are read as integers: the
    // conversion rounds to nearest as the decimal parse does, at a fraction
    // of its cost.
    std::int64_t v = 0;
    auto res = std::from_chars(t.body.data(), t.body.data() + t.body.size(), v);
    if (res.ec == std::errc()) {
      if (int_column_) ints_.push_back(v);
      // Int has no negative zero: "-0" is 0 in ints_ but keeps its sign here.
      doubles_.push_back(v == 0 && t.negative ? -0.0 : static_cast<double>(v));
      return;
    }
    no_ints();  // beyond 64 bits: the column is read as doubles
  }
  if (!t.whole) no_ints();
  doubles_.push_back(parse_double(t));
}

void NumberColumnBuilder::push_no_number(std::string_view s) {
  if (!is_missing_field(s)) {
    is_text_ = true;
    // Must precede the clearing of doubles_: after "1", "2", "x" it is 2.
    text_from_ = doubles_.size();  // a cell for each row so far
    keep(s);
    doubles_ = {};
    missing_ = {};
    ints_ = {};
    return;
  }
  // Marks start at the first missing cell: after three numbers they become 0, 0, 0, 1.
  if (missing_.empty()) missing_.assign(doubles_.size(), 0);
  missing_.push_back(1);
  doubles_.push_back(0.0);
  no_ints();
}

void NumberColumnBuilder::keep(std::string_view s) {
  kept_.append(s);
  kept_ends_.push_back(kept_.size());
}

void NumberColumnBuilder::push_kept_texts(TextColumnBuilder& texts) const {
  // Ends 2, 2, 3 over "abc" give "ab", an empty field and "c".
  std::size_t begin = 0;
  for (std::size_t end : kept_ends_) {
    texts.push(std::string_view(kept_).substr(begin, end - begin));
    begin = end;
  }
}

Column NumberColumnBuilder::take(std::string name) {
  // No marks to pass on: a missing cell has already ruled out Int.
  if (int_column_) return Column::of_ints(std::move(name), std::move(ints_));
  Column c = Column::of_doubles(std::move(name), std::move(doubles_));
  c.mutable_missing() = std::move(missing_);
  return c;
}

}  // namespace tarvek
