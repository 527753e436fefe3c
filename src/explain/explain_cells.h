// The cells of the run's tables as the road holds them: texts, amounts in
// euros, and a row's amounts by column name.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "table/table.h"

namespace tarvek {

// An amount in euros as the run holds it; nullopt: missing.
using Amount = std::optional<double>;
// Amounts by column name, in column order.
using Values = std::vector<std::pair<std::string, Amount>>;
// Texts by name, in order; nullopt: missing.
using Texts = std::vector<std::pair<std::string, std::optional<std::string>>>;

// The text of a Text cell; "" for a missing cell or a number.
inline std::string text_of(const Column& column, std::size_t row) {
  const CellView v = column.view(row);
  return v.kind == CellKind::Text ? std::string(v.text) : std::string();
}

inline std::optional<std::string> text_or_missing(const Column& column, std::size_t row) {
  const std::optional<std::string_view> t = column.text_or_missing(row);
  return t ? std::optional<std::string>(*t) : std::nullopt;
}

// A number cell as a double; nullopt for a missing cell or a text.
inline Amount amount_of(const Column& column, std::size_t row) {
  const CellView v = column.view(row);
  if (v.kind == CellKind::Double) return v.d;
  if (v.kind == CellKind::Int) return static_cast<double>(v.i);
  return std::nullopt;
}

inline Values values_of(const std::vector<const Column*>& columns, std::size_t row) {
  Values out;
  for (const Column* c : columns) out.emplace_back(c->name, amount_of(*c, row));
  return out;
}

}  // namespace tarvek
