/*
 * Turns the text of --shard into a share index and a count, from "K/N" or from the variables of a
 * job runner. All three forms read their numbers through whole_number and end in checked, so the
 * same limits hold for each. Variables are read only through the env function passed in, which
 * lets a caller supply its own. A wrong value leaves as a UsageError.
 */
#include "cli/shard_option.h"

#include <charconv>

#include "cli/program_options.h"

namespace tarvek {

namespace {

// Shares and counts beyond this are surely a mistake.
constexpr std::size_t kMostShards = 1000000;

// A decimal number of digits only, or nullopt.
std::optional<std::size_t> whole_number(std::string_view text) {
  std::size_t n = 0;
  // Nine digits at most, so the largest value is 999999999, which fits even a 32-bit size_t.
  if (text.empty() || text.size() > 9) return std::nullopt;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
  // from_chars stops at the first character that is no digit, so "3x" parses as 3 and is refused
  // only by the end check. Signs fail too, as the type is unsigned.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return n;
}

// The number in the variable `name`, which must be set.
std::size_t variable_number(std::string_view shard, std::string_view name,
                            const std::function<std::optional<std::string>(std::string_view)>& env) {
  const std::optional<std::string> text = env(name);
  const std::string where = "--shard " + std::string(shard) + ": " + std::string(name);
  // An unset variable and one set to nothing get different messages; the second fails as no whole
  // number.
  if (!text) throw UsageError{where + " is not set"};
  const std::optional<std::size_t> n = whole_number(*text);
  if (!n) throw UsageError{where + " '" + *text + "' is not a whole number"};
  return *n;
}

// Shares count from 0: of 4 shares, 3 is the last and 4 is refused. `shown` is the value as given,
// for the message only.
Shard checked(std::string_view shown, std::size_t index, std::size_t count) {
  if (count == 0 || count > kMostShards)
    throw UsageError{"--shard " + std::string(shown) + ": the count must be from 1 to " + std::to_string(kMostShards)};
  if (index >= count)
    throw UsageError{"--shard " + std::string(shown) + ": share " + std::to_string(index) + " is not below the count " +
                     std::to_string(count)};
  return Shard{index, count};
}

}  // namespace

Shard parse_shard(std::string_view value, const std::function<std::optional<std::string>(std::string_view)>& env) {
  if (value == "slurm") {
    std::size_t index = variable_number(value, "SLURM_ARRAY_TASK_ID", env);
    const std::size_t count = variable_number(value, "SLURM_ARRAY_TASK_COUNT", env);
    // An array of --array=1-4 numbers its tasks from 1.
    if (env("SLURM_ARRAY_TASK_MIN")) {
      const std::size_t first = variable_number(value, "SLURM_ARRAY_TASK_MIN", env);
      // Compared before subtracting, because the numbers are unsigned and a negative result would
      // wrap to a huge index.
      if (first > index)
        throw UsageError{"--shard slurm: SLURM_ARRAY_TASK_ID is below SLURM_ARRAY_TASK_MIN"};
      // With --array=1-4 the last task has ID 4, minimum 1 and count 4, which gives share 3 of 4.
      // Unshifted, it would be refused as not below the count, and share 0 would go to no task.
      index -= first;
    }
    return checked(value, index, count);
  }
  if (value == "k8s") {
    const std::size_t index = variable_number(value, "JOB_COMPLETION_INDEX", env);
    return checked(value, index, variable_number(value, kShardCountVariable, env));
  }
  const std::size_t slash = value.find('/');
  // Without a slash both parts stay empty and fall to the message below. "2/8" gives 2 and 8;
  // "1/2/3" fails because the rest, "2/3", is no whole number.
  const std::optional<std::size_t> index =
      slash == std::string_view::npos ? std::nullopt : whole_number(value.substr(0, slash));
  const std::optional<std::size_t> count =
      slash == std::string_view::npos ? std::nullopt : whole_number(value.substr(slash + 1));
  if (!index || !count)
    throw UsageError{"--shard '" + std::string(value) + "' is not K/N (share K of N, from 0), slurm or k8s"};
  return checked(value, *index, *count);
}

// Texts of more than nine digits are refused by whole_number, so a `most` above 999999999 cannot
// be reached.
std::size_t parse_count(std::string_view option, std::string_view text, std::size_t most) {
  const std::optional<std::size_t> n = whole_number(text);
  if (!n || *n == 0 || *n > most)
    throw UsageError{std::string(option) + " '" + std::string(text) + "' is not a whole number from 1 to " +
                     std::to_string(most)};
  return *n;
}

}  // namespace tarvek
