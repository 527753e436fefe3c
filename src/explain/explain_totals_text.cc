/*
 * Prints a month's reconciliation as a table of fixed columns, euros on the left and units on the
 * right, followed by a sentence of counts. The signs in front of the row names spell out the sum
 * that should give the bookings.
 */
#include "explain/explain_text.h"
#include "explain/explain_text_forms.h"

namespace tarvek {

std::string totals_text(const MonthTotals& t) {
  std::string out = "Totals of " + t.month + ": every euro of the month's bookings accounted for\n\n";
  // The 24 blanks cover the two of indent and the 22 of the name in the lines below; the widths 16
  // and 8 must match there too.
  out += pad("", 24) + left_pad("euros", 16) + left_pad("rows", 8) + left_pad("units", 16) + left_pad("rows", 8) +
         "\n";
  auto line = [&](const std::string& name, const TotalTerm& e, const TotalTerm& q) {
    out += "  " + pad(name, 22) + left_pad(euros(e.amount), 16) + left_pad(std::to_string(e.rows), 8) +
           left_pad(euros(q.amount), 16) + left_pad(std::to_string(q.rows), 8) + "\n";
  };
  line("bookings", t.euros.bookings, t.units.bookings);
  line("= records", t.euros.records, t.units.records);
  line("+ invalid rows", t.euros.invalid, t.units.invalid);
  line("+ unmapped bookings", t.euros.unmapped, t.units.unmapped);
  line("- counted twice", t.euros.counted_twice, t.units.counted_twice);
  // A difference has no row count, so 8 blanks keep the units under their heading.
  out += "  " + pad("difference", 22) + left_pad(euros(t.euros.difference), 16) + pad("", 8) +
         left_pad(euros(t.units.difference), 16) + "\n";
  out += "\n  " + std::to_string(t.records) + (t.records == 1 ? " record, " : " records, ") +
         std::to_string(t.invalid_rows) + (t.invalid_rows == 1 ? " invalid row" : " invalid rows") +
         " (the pivot's total row left out), " + std::to_string(t.unmapped_accounts) +
         (t.unmapped_accounts == 1 ? " unmapped dealer account\n" : " unmapped dealer accounts\n");
  return out;
}

}  // namespace tarvek
