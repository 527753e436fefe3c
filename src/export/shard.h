// Which customer folders fall to a share of the batch. A folder's share
// comes from its name alone (a stable hash, the same on every machine and
// every day), not from its place in the listing: the runs of a job array
// list the folder at different times, and possibly in different orders, and
// a folder added or removed moves no other folder to another share.
#pragma once

#include <cstdint>
#include <string_view>

#include "export/batch_options.h"

namespace tarvek {

// The 64-bit FNV-1a hash of the name's bytes; the same on every system.
std::uint64_t folder_name_hash(std::string_view name);

// True when the customer folder `name` falls to `shard`: its name's hash
// modulo the count is the shard's index.
bool falls_to(const Shard& shard, std::string_view name);

}  // namespace tarvek
