// The record list of the HbvData document: one Record per export record,
// one leaf per record element, written a whole record at a time.
#pragma once

#include <string>
#include <vector>

#include "output/text_buffer.h"
#include "table/table.h"

namespace tarvek {

// Appends the RecordList element: one Record per row of `records`, one leaf
// per name of `record_elements`, its value the column of that name ("0"
// without such a column). Throws Error naming the element and the record (by
// Account) for a text holding a forbidden control character and for an
// infinite amount.
void append_record_list(TextBuffer& out, const std::vector<std::string>& record_elements, const Table& records);

}  // namespace tarvek
