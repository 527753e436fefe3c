/*
 * Hashes a name's bytes and compares the remainder with the shard's index.
 */
#include "export/shard.h"

namespace tarvek {

std::uint64_t folder_name_hash(std::string_view name) {
  std::uint64_t hash = 0xcbf29ce484222325ull;
  for (unsigned char c : name) {
    hash ^= c;
    hash *= 0x100000001b3ull;
  }
  return hash;
}

bool falls_to(const Shard& shard, std::string_view name) {
  // A count of 0 never reaches the modulo; every name falls to it.
  return shard.count <= 1 || folder_name_hash(name) % shard.count == shard.index;
}

}  // namespace tarvek
