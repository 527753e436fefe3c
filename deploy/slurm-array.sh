#!/bin/bash
# A Slurm job array over the customer folders of one root on a shared file
# system: task k of N exports the folders that fall to share k. Submit with
#   sbatch --array=0-7 deploy/slurm-array.sh
# (N = 8 here; any contiguous range works, --array=1-8 too). Each task uses
# the cores Slurm gives it; tarvek reads them from its CPU set.
#SBATCH --job-name=tarvek
#SBATCH --cpus-per-task=2
#SBATCH --mem=4G
#SBATCH --time=02:00:00
#SBATCH --output=tarvek-%A_%a.out
set -euo pipefail
cd "${TARVEK_ROOT:-/srv/tarvek}"
exec tarvek --keep-going --shard slurm
