// Entries of the make list and the site list of a period: built by the account
// translation, written into the header and lists of the XML document.
#pragma once

#include <string>

namespace tarvek {

struct MakeEntry {
  std::string make;       // make number, "01"
  std::string make_code;  // the make's code in the export format
};

struct SiteEntry {
  std::string make;       // make number
  std::string site;       // site number
  std::string site_code;  // the site's benchmark code
};

}  // namespace tarvek
