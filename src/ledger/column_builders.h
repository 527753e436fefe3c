// Typed columns built from the fields of a file as its records come: text
// columns, and inferred columns that take their kind from all their cells.
// A builder may also go on appending to a column of the rows read so far,
// so that further files of the same shape are read straight into it. push()
// runs for every field of a file and is inline; its rare paths are not.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "ledger/number_scan.h"
#include "platform/tuning.h"
#include "table/column.h"

namespace tarvek {

// Builds a text column; a run of equal texts (an account's rows often stand
// together) is interned once, and a text seen lately (the period keys of an
// account's rows) is found by a glance at its last bytes before the pool is
// asked.
class TextColumnBuilder {
 public:
  // A new column with room for `rows`. `missing_words`: the words of
  // is_missing_field (and empty fields) give missing cells; otherwise every
  // field is kept as written.
  TextColumnBuilder(std::string name, std::size_t rows, bool missing_words);

  inline void push(std::string_view field);
  Column take() { return std::move(column_); }

 private:
  void make_last(std::string_view field);  // interns a text other than the last

  struct Recent {
    std::string_view text;  // kept in the pool; empty: no text yet
    std::uint32_t code = 0;
  };
  // The slot of a text among those remembered (kRecentTextBits): its length
  // and last four bytes, in which recurring texts differ (period keys in
  // their last two), mixed so that the keys of a year fall into different
  // slots.
  static std::size_t recent_slot(std::string_view text) {
    std::uint32_t h = static_cast<std::uint32_t>(text.size());
    for (std::size_t i = text.size() > 4 ? text.size() - 4 : 0; i < text.size(); ++i)
      h = (h ^ static_cast<unsigned char>(text[i])) * 0x9E3779B1u;
    return h >> (32 - kRecentTextBits);
  }

  Column column_;
  std::array<Recent, std::size_t{1} << kRecentTextBits> recent_{};
  bool missing_words_;
  bool has_last_ = false;
  std::string_view last_;  // the text of the last cell pushed, kept in the pool
  std::uint32_t last_code_ = 0;
};

// Builds an inferred column: whole numbers without a missing cell give Int,
// numbers and missing cells give Double. The first field that is neither
// makes it a text column (is_text()): the fields from that row on are kept
// as written, and those of the rows before it must come from a second pass
// over the file, as the numbers keep no texts.
class NumberColumnBuilder {
 public:
  // A new column with room for `rows`; `never_int`: read as doubles even
  // when every cell is a whole number.
  NumberColumnBuilder(std::size_t rows, bool never_int);

  bool is_text() const { return is_text_; }
  // For a column that met a text: the rows before the first text, whose
  // texts a second pass must give.
  std::size_t text_from() const { return text_from_; }
  // Pushes to `texts` the fields kept from the first text on, in order.
  void push_kept_texts(TextColumnBuilder& texts) const;
  inline void push(std::string_view field);
  // The column built; for a column that met a text, an empty one.
  Column take(std::string name);

 private:
  void push_written_otherwise(std::string_view field);  // any field but a plain number
  void push_no_number(std::string_view field);          // a missing cell, or the first text
  void keep(std::string_view field);            // a field from the first text on
  void no_ints() {
    if (!int_column_) return;
    int_column_ = false;
    ints_ = {};
  }

  std::vector<double> doubles_;
  std::vector<std::int64_t> ints_;
  std::vector<std::uint8_t> missing_;
  bool int_column_;
  bool is_text_ = false;
  std::size_t text_from_ = 0;
  std::string kept_;                      // the fields from the first text on, back to back
  std::vector<std::size_t> kept_ends_;  // where each ends in kept_
};

namespace column_builders_detail {

// a == b, without a call for the short texts of the key columns (accounts,
// periods), which are compared with the last text of their column for
// nearly every row: two loads of each that may overlap.
inline bool same_text(std::string_view a, std::string_view b) {
  const std::size_t n = a.size();
  if (n != b.size()) return false;
  if (n < 4 || n > 16) return a == b;
  if (n >= 8) {
    std::uint64_t a0, a1, b0, b1;
    std::memcpy(&a0, a.data(), 8);
    std::memcpy(&a1, a.data() + n - 8, 8);
    std::memcpy(&b0, b.data(), 8);
    std::memcpy(&b1, b.data() + n - 8, 8);
    return ((a0 ^ b0) | (a1 ^ b1)) == 0;
  }
  std::uint32_t a0, a1, b0, b1;
  std::memcpy(&a0, a.data(), 4);
  std::memcpy(&a1, a.data() + n - 4, 4);
  std::memcpy(&b0, b.data(), 4);
  std::memcpy(&b1, b.data() + n - 4, 4);
  return ((a0 ^ b0) | (a1 ^ b1)) == 0;
}

}  // namespace column_builders_detail

inline void TextColumnBuilder::push(std::string_view s) {
  if (missing_words_ && is_missing_field(s)) {
    column_.push_missing();
    return;
  }
  if (!has_last_ || !column_builders_detail::same_text(s, last_)) make_last(s);
  column_.mutable_codes().push_back(last_code_);
  if (!column_.missing_marks().empty()) column_.mutable_missing().push_back(0);
}

inline void NumberColumnBuilder::push(std::string_view s) {
  if (is_text_) {
    keep(s);
    return;
  }
  // Nearly every amount and quantity is written plainly, and is read here
  // at a fraction of the cost of the full grammar.
  PlainNumber plain;
  if (read_plain_number(s, plain)) {
    if (!missing_.empty()) missing_.push_back(0);
    if (!plain.whole) no_ints();
    else if (int_column_) ints_.push_back(plain.integer);
    doubles_.push_back(plain.value);
    return;
  }
  push_written_otherwise(s);
}

}  // namespace tarvek
