// The value of --shard: which share of the customer folders a run exports,
// as "K/N" or taken from the variables a job runner sets for each task of a
// job array.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "export/batch_options.h"

namespace tarvek {

// The variable a Kubernetes indexed Job's manifest sets to the number of its
// completions (Kubernetes gives each pod its index, but not the count).
inline constexpr std::string_view kShardCountVariable = "TARVEK_SHARD_COUNT";

// "K/N" (0 <= K < N, decimal), "slurm" (SLURM_ARRAY_TASK_ID less
// SLURM_ARRAY_TASK_MIN when set, of SLURM_ARRAY_TASK_COUNT) or "k8s"
// (JOB_COMPLETION_INDEX of TARVEK_SHARD_COUNT); `env` gives a variable's
// value. Throws UsageError naming the value or the variable that is wrong.
Shard parse_shard(std::string_view value, const std::function<std::optional<std::string>(std::string_view)>& env);

// A whole number from 1 to `most` given to `option`; throws UsageError
// "<option> '<text>' is not a whole number from 1 to <most>".
std::size_t parse_count(std::string_view option, std::string_view text, std::size_t most);

}  // namespace tarvek
