#!/usr/bin/env bash
# Runs a command inside a network namespace whose only interface is loopback, so that
# nothing it does can reach, or even look up, an outside name.
#   scripts/in-loopback-netns.sh COMMAND [ARGS...]
set -euo pipefail

inner='ip link set lo up && exec "$@"'
if [ "$(id -u)" -eq 0 ] && unshare --net true 2>/dev/null; then
  exec unshare --net bash -c "$inner" bash "$@"
elif unshare --user --map-root-user --net true 2>/dev/null; then
  exec unshare --user --map-root-user --net bash -c "$inner" bash "$@"
fi
echo "in-loopback-netns: no network namespace can be made here; running without one" >&2
exec "$@"
