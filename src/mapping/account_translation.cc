#include "mapping/account_translation.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "table/names.h"

namespace tarvek {

namespace {

const std::string_view kTranslated[] = {names::kSkrAccount, names::kMake, names::kMakeCode, names::kSite,
                                        names::kSiteCode};

// A key for a tuple of texts that no two different tuples share.
std::string tuple_key(std::initializer_list<std::string_view> parts) {
  std::string key;
  for (std::string_view p : parts) {
    key += std::to_string(p.size());
    key += ':';
    key += p;
  }
  return key;
}

bool starts_with_two_digits_underscore(std::string_view s) {
  return s.size() >= 3 && s[0] >= '0' && s[0] <= '9' && s[1] >= '0' && s[1] <= '9' && s[2] == '_';
}

}  // namespace

Table join_translation(const Table& bookings, const Table& translation) {
  const Column& dealer = bookings.at(names::kDealerAccount, "bookings");
  const Column& tdealer = translation.at(names::kDealerAccount, "translation table");

  std::unordered_map<std::string_view, std::vector<std::size_t>> translations;
  for (std::size_t r = 0; r < translation.rows(); ++r) translations[tdealer.text(r)].push_back(r);

  // Booking rows grouped by dealer account, in order of first appearance.
  std::unordered_map<std::string_view, std::size_t> group_of;
  std::vector<std::vector<std::size_t>> groups;
  std::vector<const std::vector<std::size_t>*> group_translations;
  for (std::size_t r = 0; r < bookings.rows(); ++r) {
    std::optional<std::string_view> account = dealer.text_or_missing(r);
    if (!account) continue;
    auto t = translations.find(*account);
    if (t == translations.end()) continue;
    auto [it, added] = group_of.emplace(*account, groups.size());
    if (added) {
      groups.emplace_back();
      group_translations.push_back(&t->second);
    }
    groups[it->second].push_back(r);
  }
  std::vector<std::size_t> booking_rows, translation_rows;
  for (std::size_t g = 0; g < groups.size(); ++g)
    for (std::size_t b : groups[g])
      for (std::size_t t : *group_translations[g]) {
        booking_rows.push_back(b);
        translation_rows.push_back(t);
      }

  Table joined = bookings.take(booking_rows);
  Table right = translation.take(translation_rows);
  // A booking column named like a translation column keeps both under
  // suffixed names; the plain name is then gone and its first use fails.
  for (std::string_view name : kTranslated) {
    if (Column* clash = joined.find(name)) {
      clash->name += "_x";
      right.at(name).name += "_y";
    }
  }
  for (Column& c : right.columns)
    if (c.name != names::kDealerAccount) joined.add(std::move(c));
  return joined;
}

void normalise_codes(Table& t) {
  Column& make = t.at(names::kMake, "translated bookings");
  const Column& make_code = t.at(names::kMakeCode, "translated bookings");
  Column& site_code = t.at(names::kSiteCode, "translated bookings");
  std::vector<std::uint8_t> foreign(t.rows()), no_interest(t.rows());
  for (std::size_t r = 0; r < t.rows(); ++r) {
    foreign[r] = make_code.text(r).substr(0, 4) == "0000";
    no_interest[r] = starts_with_two_digits_underscore(site_code.text(r));
    if (foreign[r]) make.set_text(r, "99");
    if (foreign[r] || no_interest[r]) site_code.set_text(r, "0000");
  }
  t.add(Column::of_flags("Fremdmarke", std::move(foreign)));
  t.add(Column::of_flags("Standort_egal", std::move(no_interest)));
}

std::vector<MakeEntry> make_list(const Table& t) {
  const Column& make = t.at(names::kMake);
  const Column& code = t.at(names::kMakeCode);
  std::vector<MakeEntry> out;
  std::unordered_set<std::string> seen;
  for (std::size_t r = 0; r < t.rows(); ++r) {
    std::string key = tuple_key({make.text(r), code.text(r)});
    if (seen.insert(std::move(key)).second) out.push_back({std::string(make.text(r)), std::string(code.text(r))});
  }
  std::stable_sort(out.begin(), out.end(), [](const MakeEntry& a, const MakeEntry& b) { return a.make < b.make; });
  return out;
}

std::vector<SiteEntry> site_list(const Table& t) {
  const Column& make = t.at(names::kMake);
  const Column& site = t.at(names::kSite);
  const Column& code = t.at(names::kSiteCode);
  std::vector<SiteEntry> out;
  std::unordered_set<std::string> seen;
  for (std::size_t r = 0; r < t.rows(); ++r) {
    std::string key = tuple_key({make.text(r), site.text(r), code.text(r)});
    if (seen.insert(std::move(key)).second)
      out.push_back({std::string(make.text(r)), std::string(site.text(r)), std::string(code.text(r))});
  }
  std::stable_sort(out.begin(), out.end(), [](const SiteEntry& a, const SiteEntry& b) {
    if (a.make != b.make) return a.make < b.make;
    return a.site < b.site;
  });
  return out;
}

}  // namespace tarvek
