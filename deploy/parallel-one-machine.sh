#!/bin/sh
# Exports every customer folder below quillor/Kunden of the working directory
# with GNU parallel on this machine: four shares of the folders, run side by
# side (one per core), each working its months out on one thread. A folder
# that fails is reported and the others go on; parallel's exit status is the
# number of shares with a failed folder.
parallel tarvek --keep-going --threads 1 --shard {}/4 ::: 0 1 2 3
