#!/bin/sh
# The same over several machines that see the root at the same path (a
# shared volume): eight shares, spread over the machines that parallel reaches
# over ssh, each of which has tarvek installed. Overlapping runs are harmless:
# each folder is locked while it is exported.
ROOT=/srv/tarvek
parallel --sshlogin host1,host2 --workdir "$ROOT" tarvek --keep-going --shard {}/8 ::: 0 1 2 3 4 5 6 7
