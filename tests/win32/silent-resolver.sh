#!/usr/bin/env bash
# Runs a command whose name lookups ask 127.0.0.1 and wait up to 30 s for the answer
# (the test keeps port 53 there open and silent): in a private mount namespace, a
# resolv.conf saying so is bind-mounted over /etc/resolv.conf. The mount is seen by the
# command and its children only and goes with them.
#   tests/win32/silent-resolver.sh COMMAND [ARGS...]
set -euo pipefail

conf=${TMPDIR:-/tmp}/tavimor-silent-resolv.conf
printf 'nameserver 127.0.0.1\noptions timeout:30 attempts:1\n' >"$conf"
inner='mount --make-rprivate / && mount --bind "$0" /etc/resolv.conf && exec "$@"'
if unshare --mount true 2>/dev/null; then
  exec unshare --mount bash -c "$inner" "$conf" "$@"
elif unshare --user --map-root-user --mount true 2>/dev/null; then
  exec unshare --user --map-root-user --mount bash -c "$inner" "$conf" "$@"
fi
echo "silent-resolver: no mount namespace can be made here" >&2
exit 1
