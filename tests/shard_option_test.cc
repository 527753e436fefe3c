// Shares of the batch: --shard as K/N or from a job runner's variables, its
// mistakes as usage errors, and the folders each share takes, which cover
// every folder once and follow from the names alone.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "cli/program_options.h"
#include "cli/shard_option.h"
#include "export/shard.h"

namespace tarvek {
namespace {

using Variables = std::map<std::string, std::string, std::less<>>;

// Looks variables up in the given map instead of the process environment, so a test behaves the
// same inside a real array job. The map's transparent comparison lets find take the string_view
// without making a string.
Shard parse(const std::string& value, const Variables& vars = {}) {
  return parse_shard(value, [&](std::string_view name) -> std::optional<std::string> {
    auto it = vars.find(name);
    return it == vars.end() ? std::nullopt : std::optional<std::string>(it->second);
  });
}

// Turns the outcome into text, so that an accepted value shows up as a mismatch with "(no error)"
// in place of the expected message. Exceptions of another type pass through and fail the test.
std::string usage_error(const std::string& value, const Variables& vars = {}) {
  try {
    parse(value, vars);
  } catch (const UsageError& e) {
    return e.message;
  }
  return "(no error)";
}

TEST(ShardOption, GivenOrTakenFromTheJobRunner) {
  struct Case {
    std::string value;
    Variables vars;
    std::size_t index, count;
  };
  // Shares count from 0 whatever the job runner does. Task 5 of an array starting at 1 becomes
  // share 5 - 1 = 4 of 5, while without SLURM_ARRAY_TASK_MIN the id 2 is taken as it is.
  const Case cases[] = {
      {"0/1", {}, 0, 1},
      {"3/4", {}, 3, 4},
      {"slurm", {{"SLURM_ARRAY_TASK_ID", "2"}, {"SLURM_ARRAY_TASK_COUNT", "5"}}, 2, 5},
      // --array=1-5 numbers the tasks from 1.
      {"slurm", {{"SLURM_ARRAY_TASK_ID", "5"}, {"SLURM_ARRAY_TASK_MIN", "1"}, {"SLURM_ARRAY_TASK_COUNT", "5"}}, 4, 5},
      {"k8s", {{"JOB_COMPLETION_INDEX", "0"}, {"TARVEK_SHARD_COUNT", "8"}}, 0, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    const Shard s = parse(c.value, c.vars);
    EXPECT_EQ(s.index, c.index);
    EXPECT_EQ(s.count, c.count);
  }
}

TEST(ShardOption, MistakesNameWhatIsWrong) {
  struct Case {
    std::string value;
    Variables vars;
    std::string message;
  };
  // Some cases have two mistakes and so fix the order of the checks. For 0/0 the count is
  // reported, though share 0 is not below 0 either; for the task id 'x' the id is reported, though
  // the task count is missing too. A negative share fails on its form, before its range matters.
  const Case cases[] = {
      {"4/4", {}, "--shard 4/4: share 4 is not below the count 4"},
      {"0/0", {}, "--shard 0/0: the count must be from 1 to 1000000"},
      {"1", {}, "--shard '1' is not K/N (share K of N, from 0), slurm or k8s"},
      {"-1/4", {}, "--shard '-1/4' is not K/N (share K of N, from 0), slurm or k8s"},
      {"1/4/2", {}, "--shard '1/4/2' is not K/N (share K of N, from 0), slurm or k8s"},
      {"a/b", {}, "--shard 'a/b' is not K/N (share K of N, from 0), slurm or k8s"},
      {"SLURM", {}, "--shard 'SLURM' is not K/N (share K of N, from 0), slurm or k8s"},
      {"slurm", {}, "--shard slurm: SLURM_ARRAY_TASK_ID is not set"},
      {"slurm", {{"SLURM_ARRAY_TASK_ID", "1"}}, "--shard slurm: SLURM_ARRAY_TASK_COUNT is not set"},
      {"slurm", {{"SLURM_ARRAY_TASK_ID", "x"}}, "--shard slurm: SLURM_ARRAY_TASK_ID 'x' is not a whole number"},
      {"slurm", {{"SLURM_ARRAY_TASK_ID", "4"}, {"SLURM_ARRAY_TASK_COUNT", "4"}},
       "--shard slurm: share 4 is not below the count 4"},
      {"k8s", {{"JOB_COMPLETION_INDEX", "1"}}, "--shard k8s: TARVEK_SHARD_COUNT is not set"},
      {"k8s", {{"TARVEK_SHARD_COUNT", "3"}}, "--shard k8s: JOB_COMPLETION_INDEX is not set"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(usage_error(c.value, c.vars), c.message);
  }
}

TEST(ShardOption, CountsAreWholeNumbersInRange) {
  EXPECT_EQ(parse_count("--jobs", "4", 1024), 4u);
  // The limit comes from the caller: 1025 is one above the 1024 passed in. The last value does not
  // fit into 32 bits and must be refused, not wrapped into the range.
  for (const char* wrong : {"0", "", "x", "-1", "1025", "2.5", "99999999999"}) {
    SCOPED_TRACE(wrong);
    try {
      parse_count("--jobs", wrong, 1024);
      ADD_FAILURE() << "accepted";
    } catch (const UsageError& e) {
      // The message repeats the option name and the text exactly as given, along with the caller's
      // limit.
      EXPECT_EQ(e.message, "--jobs '" + std::string(wrong) + "' is not a whole number from 1 to 1024");
    }
  }
}

TEST(Shard, EveryFolderFallsToExactlyOneShare) {
  std::vector<std::string> names;
  for (int i = 1; i <= 200; ++i) names.push_back("kunde_" + std::to_string(i));
  for (std::size_t count : {1u, 2u, 4u, 7u}) {
    SCOPED_TRACE(count);
    std::vector<std::size_t> per_share(count);
    for (const std::string& name : names) {
      std::size_t shares = 0;
      // Asks each share separately, as independent jobs would. A name claimed by none would never
      // be exported, and one claimed twice would be exported by two jobs.
      for (std::size_t k = 0; k < count; ++k)
        if (falls_to(Shard{k, count}, name)) {
          ++shares;
          ++per_share[k];
        }
      EXPECT_EQ(shares, 1u) << name;
    }
    // The hash spreads the folders: no share is empty or takes twice its part.
    for (std::size_t n : per_share) {
      EXPECT_GT(n, 0u);
      // Evaluated from left to right in whole numbers: 200 names in 7 shares give 400 / 7 = 57,
      // plus 1 is 58, so a share may hold up to 57 names. The added 1 lets a share reach the
      // rounded-down double itself.
      EXPECT_LT(n, 2 * names.size() / count + 1);
    }
  }
}

TEST(Shard, AFolderShareFollowsFromItsNameAlone) {
  // The same on every machine and every run: pinned values of the hash.
  EXPECT_EQ(folder_name_hash(""), 0xcbf29ce484222325ull);
  // Changing the hash moves folders between shares. If jobs of one batch ran with different
  // hashes, some folders could be taken twice and others not at all, so a failure here is more
  // than an outdated number.
  EXPECT_EQ(folder_name_hash("a"), 0xaf63dc4c8601ec8cull);
  // With a count of 1 the only share is 0, which has to take whatever name it is given.
  EXPECT_TRUE(falls_to(Shard{0, 1}, "anything"));
}

}  // namespace
}  // namespace tarvek
