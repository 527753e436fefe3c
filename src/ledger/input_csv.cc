#include "ledger/input_csv.h"

#include <algorithm>
#include <span>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "ledger/column_builders.h"
#include "ledger/csv_records.h"
#include "ledger/header_hint.h"
#include "platform/folder.h"
#include "table/error.h"
#include "table/names.h"

namespace tarvek {

namespace {

// The column names of a file and how its columns are read.
struct Header {
  std::vector<std::string> names;
  std::size_t text_columns = 0;  // the leading columns read as text
  std::vector<std::size_t> texts, numbers;  // the positions of the columns built, text and inferred
};

// Empty names become "Unnamed: p"; a repeated name gets the first free
// suffix ".1", ".2", ... so that every column can be found by its own name.
std::vector<std::string> column_names(std::span<const std::string_view> fields) {
  std::vector<std::string> names;
  names.reserve(fields.size());
  std::unordered_set<std::string> taken;
  std::unordered_map<std::string, std::size_t> next_suffix;
  for (std::size_t p = 0; p < fields.size(); ++p) {
    std::string name = fields[p].empty() ? "Unnamed: " + std::to_string(p) : std::string(fields[p]);
    if (taken.count(name) != 0) {
      std::size_t& k = next_suffix[name];
      if (k == 0) k = 1;
      std::string candidate;
      do {
        candidate = name + "." + std::to_string(k++);
      } while (taken.count(candidate) != 0);
      name = std::move(candidate);
    }
    taken.insert(name);
    names.push_back(std::move(name));
  }
  return names;
}

// Reads the first record as the header; throws for a file without records
// and for one that lacks a required column.
Header read_header(FileRecords& records, const std::string& path, const InputOptions& options) {
  if (!records.next()) throw Error(platform::shown_path(path) + ": no columns (the file is empty or blank)");
  Header header;
  header.names = column_names(records.fields());
  std::string lacking;
  for (const std::string& name : options.required)
    if (std::find(header.names.begin(), header.names.end(), name) == header.names.end())
      lacking += (lacking.empty() ? "" : ", ") + name;
  if (!lacking.empty())
    throw Error(platform::shown_path(path) + ": the header lacks " + lacking + header_hint(header.names));
  header.text_columns = std::min(options.text_columns, header.names.size());
  for (std::size_t c = 0; c < header.names.size(); ++c) {
    const std::string& name = header.names[c];
    const bool built = options.builds == nullptr || options.builds(name) ||
                       std::find(options.required.begin(), options.required.end(), name) != options.required.end();
    if (built) (c < header.text_columns ? header.texts : header.numbers).push_back(c);
  }
  return header;
}

bool always_double(const InputOptions& options, const std::string& name) {
  return std::find(options.always_double.begin(), options.always_double.end(), name) != options.always_double.end();
}

// Rows to make room for in `bytes` of input, from the line density of the
// first piece, and some to spare (kRowEstimateSpareShare).
std::size_t expected_rows(std::string_view first_piece, std::size_t bytes) {
  if (first_piece.empty()) return 0;
  const std::size_t lines = static_cast<std::size_t>(std::count(first_piece.begin(), first_piece.end(), '\n')) + 1;
  const std::size_t rows = lines * bytes / first_piece.size();
  return rows + rows / kRowEstimateSpareShare + 16;
}

// The columns of one file while its records are read.
struct Builders {
  std::vector<TextColumnBuilder> texts;    // the leading text columns
  std::vector<NumberColumnBuilder> numbers;  // the inferred columns
};

// Feeds the records after the header to the builders; a record longer than
// the header is an error naming its line.
void read_rows(FileRecords& records, const std::string& path, const Header& header, Builders& columns) {
  const std::size_t ncols = header.names.size();
  while (records.next()) {
    const std::span<const std::string_view> fields = records.fields();
    const std::size_t found = fields.size();
    if (found > ncols)
      throw Error(platform::shown_path(path) + ": line " + std::to_string(records.line()) + ": expected " +
                  std::to_string(ncols) + " fields, found " + std::to_string(found));
    for (std::size_t i = 0; i < header.texts.size(); ++i) {
      const std::size_t c = header.texts[i];
      columns.texts[i].push(c < found ? fields[c] : std::string_view());
    }
    for (std::size_t i = 0; i < header.numbers.size(); ++i) {
      const std::size_t c = header.numbers[i];
      columns.numbers[i].push(c < found ? fields[c] : std::string_view());
    }
  }
}

// The texts of the inferred columns that met a text: the rows before the
// first text come from a second pass over the file, which stops after the
// last row one of them needs; the builders kept the rest.
std::vector<Column> inferred_texts(const std::string& path, const InputOptions& options, const Header& header,
                                   const Builders& columns, std::size_t rows) {
  std::vector<const NumberColumnBuilder*> which;
  std::vector<std::size_t> positions;
  std::vector<TextColumnBuilder> texts;
  std::size_t reread = 0;
  for (std::size_t i = 0; i < header.numbers.size(); ++i) {
    const NumberColumnBuilder& b = columns.numbers[i];
    if (b.is_text()) {
      which.push_back(&b);
      positions.push_back(header.numbers[i]);
      texts.emplace_back(header.names[header.numbers[i]], rows, true);
      reread = std::max(reread, b.text_from());
    }
  }
  if (reread > 0) {
    FileRecords records(path, options.read_buffer_bytes);
    records.next();  // the header
    for (std::size_t row = 0; row < reread && records.next(); ++row) {
      const std::span<const std::string_view> fields = records.fields();
      for (std::size_t i = 0; i < which.size(); ++i)
        if (row < which[i]->text_from())
          texts[i].push(positions[i] < fields.size() ? fields[positions[i]] : std::string_view());
    }
  }
  std::vector<Column> out;
  for (std::size_t i = 0; i < which.size(); ++i) {
    which[i]->push_kept_texts(texts[i]);
    out.push_back(texts[i].take());
  }
  return out;
}

}  // namespace

std::size_t estimate_rows(const std::string& path, std::size_t bytes) {
  FileRecords records(path, kRowEstimateSampleBytes);
  return expected_rows(records.first_piece(), bytes);
}

Table read_input_csv(const std::string& path, const InputOptions& options, std::vector<std::string>* names) {
  FileRecords records(path, options.read_buffer_bytes);
  const std::size_t rows = expected_rows(records.first_piece(), records.file_size());
  // Room for further files in the text columns (kJoinedTextRoomFactor).
  const std::size_t text_rows = options.reserve_bytes > records.file_size()
                                    ? kJoinedTextRoomFactor * expected_rows(records.first_piece(), options.reserve_bytes)
                                    : rows;
  const Header header = read_header(records, path, options);
  Builders columns;
  for (std::size_t c : header.texts) columns.texts.emplace_back(header.names[c], text_rows, false);
  for (std::size_t c : header.numbers) columns.numbers.emplace_back(rows, always_double(options, header.names[c]));
  read_rows(records, path, header, columns);

  std::vector<Column> texts = inferred_texts(path, options, header, columns, rows);
  Table table;
  table.columns.reserve(header.texts.size() + header.numbers.size());
  for (TextColumnBuilder& b : columns.texts) table.columns.push_back(b.take());
  std::size_t next_text = 0;
  for (std::size_t i = 0; i < header.numbers.size(); ++i) {
    NumberColumnBuilder& b = columns.numbers[i];
    table.columns.push_back(b.is_text() ? std::move(texts[next_text++]) : b.take(header.names[header.numbers[i]]));
  }
  if (names != nullptr) *names = header.names;
  return table;
}

Table read_translation_file(const std::string& path) {
  InputOptions options;
  options.text_columns = 200;
  return read_input_csv(path, options);
}

}  // namespace tarvek
