// Splitting bytes of the input dialect into records: ';' separates fields, a
// field that starts with '"' runs to the closing quote (separators and line
// breaks inside belong to it, "" stands for one quote), line ends are CR LF,
// LF or CR, and lines that are empty or hold only spaces and tabs are
// skipped. A record's line is the physical line (from 1, blank lines
// counted) on which it starts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ledger/file_reader.h"

namespace tarvek {

// The records of bytes that may come in pieces: a record that may go on past
// the end of a piece waits for the next one, which starts with the bytes
// this one left. Unquoted fields are views into the piece; a quoted field is
// unescaped into storage of the scanner. Both stay valid until the next call.
class RecordScanner {
 public:
  explicit RecordScanner(std::string path_for_errors) : path_(std::move(path_for_errors)) {}

  // Scans `piece` next; `at_eof`: nothing follows it.
  void start_piece(std::string_view piece, bool at_eof);
  // Moves to the next record of the piece: true with fields() and line() set,
  // false when the piece holds no further complete record. Throws Error
  // "<path>: line <n>: quoted field not closed" at the end of the input.
  bool next();
  // Bytes of the piece that the records so far (and blank lines) took up.
  std::size_t consumed() const { return static_cast<std::size_t>(pos_ - begin_); }
  // Moves past the whole lines that follow in the piece up to the first that
  // holds a quote or a lone CR, and returns how many records they are: as
  // many as next() would yield, found by a search for line ends. fields()
  // is left as it was.
  std::size_t skip_plain_records();

  std::span<const std::string_view> fields() const { return {fields_.data(), count_}; }
  std::size_t line() const { return record_line_; }

 private:
  bool skip_line_end(const char*& p);  // false when a CR ends the piece and an LF may follow
  // Scans the fields of one record from p; false when the record may go on
  // past the piece.
  bool scan_fields(const char*& p, std::size_t record_line);
  // Adds the quoted field that starts at p (the `quoted`th of the record)
  // and moves p to the byte after it; false when it may go on past the
  // piece. Throws Error for a quote not closed at the end of the input.
  bool quoted_field(const char*& p, std::size_t& quoted, std::size_t record_line);
  // Adds the unquoted field that starts at p, and the fields after it up to
  // one that starts with a quote, and moves p to the byte that ends the
  // last one added (or the end of the piece).
  void unquoted_fields(const char*& p);
  void add_field(std::string_view field) {
    if (count_ == fields_.size()) [[unlikely]]
      fields_.resize(2 * count_ + 8);
    fields_[count_++] = field;
  }

  std::string path_;
  const char* begin_ = nullptr;
  const char* pos_ = nullptr;  // start of the next record
  const char* end_ = nullptr;
  bool at_eof_ = false;
  std::size_t line_ = 1;  // physical line of pos_
  std::size_t record_line_ = 0;
  // The fields of the record are the first count_; the vector only grows,
  // so that adding a field is a store.
  std::vector<std::string_view> fields_;
  std::size_t count_ = 0;
  std::deque<std::string> scratch_;  // quoted fields; a deque keeps earlier ones in place
};

// The records of a file, read in pieces of `buffer_bytes`.
class FileRecords {
 public:
  // Opens the file and reads its first piece; throws Error naming the file.
  FileRecords(const std::string& path, std::size_t buffer_bytes);

  // The first piece (valid until the first next()) and the file's size, to
  // size columns before any record is read.
  std::string_view first_piece() const { return first_piece_; }
  std::size_t file_size() const { return file_.file_size(); }

  // Moves to the next record: false at the end of the file. Throws Error on
  // a read failure or a quote not closed.
  bool next() { return scanner_.next() || next_piece(); }
  std::span<const std::string_view> fields() const { return scanner_.fields(); }
  // Moves to the end of the file and returns how many records were left,
  // without taking apart those on lines without a quote. Throws as next().
  std::uint64_t count_rest();
  std::size_t line() const { return scanner_.line(); }

 private:
  bool next_piece();  // reads on until a record is complete; false at the end

  PieceReader file_;
  RecordScanner scanner_;
  std::string_view first_piece_;
};

// Calls on_record(fields, line) for each record of bytes held in memory, in
// order. The callee may move the fields out. Throws Error as
// RecordScanner::next does.
void split_csv_records(std::string_view bytes, const std::string& path_for_errors,
                       const std::function<void(std::vector<std::string>& fields, std::size_t line_no)>& on_record);

}  // namespace tarvek
