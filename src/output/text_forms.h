// The written form of each distinct text of a text column, made once and
// kept by code. A column repeats few texts many times (an account thousands
// of times), so a writer that escapes or quotes texts does it once per text
// instead of once per cell.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "platform/tuning.h"
#include "table/column.h"

namespace tarvek {

class TextForms {
 public:
  // Forms for the codes of `col`, a Text column. A pool far larger than the
  // column (shared with bigger columns) is not worth a form per code; then
  // none is kept and each form is made anew.
  explicit TextForms(const Column& col) : col_(&col) {
    if (col.pool_size() <= kTextFormsPerCell * col.size() + kTextFormsSpareTexts) forms_.resize(col.pool_size());
  }

  // The form of the text of `code`. The first time, `make(text, built)`
  // returns it: a view of `text` itself (which the pool keeps), of a literal,
  // or of `built`, an empty scratch string it filled. The view stays valid while this object lives,
  // or until the next call when nothing is kept.
  template <class Make>
  std::string_view get(std::uint32_t code, Make&& make) {
    if (forms_.empty()) return made(code, make);
    std::string_view& form = forms_[code];
    if (form.data() == nullptr) form = keep(made(code, make));
    return form;
  }

 private:
  template <class Make>
  std::string_view made(std::uint32_t code, Make& make) {
    scratch_.clear();
    return make(col_->text_of_code(code), scratch_);
  }

  // A form built in the scratch string moves to its own string, which a
  // deque keeps at one address.
  std::string_view keep(std::string_view form) {
    if (form.data() != scratch_.data()) return form;
    return built_.emplace_back(std::move(scratch_));
  }

  const Column* col_;
  std::vector<std::string_view> forms_;  // a view without data: not made yet
  std::deque<std::string> built_;
  std::string scratch_;
};

}  // namespace tarvek
