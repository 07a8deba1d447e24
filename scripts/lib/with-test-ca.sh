#!/usr/bin/env bash
# Runs a command trusting a test certificate authority, without touching the
# machine's certificate store: in a private mount namespace, BUNDLE (the machine's
# bundle plus the test authority, as `tavimor-standin --make-ca DIR` writes it to
# DIR/bundle.pem) is bind-mounted over /etc/ssl/certs/ca-certificates.crt, the file
# libcurl (through OpenSSL) and Wine's crypt32 read the trusted authorities from.
# The mount is seen by the command and its children only and goes with them.
#   scripts/lib/with-test-ca.sh BUNDLE COMMAND [ARGS...]
# As root it needs no user namespace; as anyone else it makes one (mapped to root,
# as scripts/in-loopback-netns.sh does). Either may wrap the other:
#   scripts/in-loopback-netns.sh scripts/lib/with-test-ca.sh BUNDLE curl ...
set -euo pipefail

if [ $# -lt 2 ]; then
  echo "usage: with-test-ca.sh BUNDLE COMMAND [ARGS...]" >&2
  exit 2
fi
bundle=$(realpath -e "$1") || { echo "with-test-ca: no bundle $1" >&2; exit 2; }
shift
store=/etc/ssl/certs/ca-certificates.crt

inner='mount --make-rprivate / && mount --bind "$0" '"$store"' && exec "$@"'
if [ "$(id -u)" -eq 0 ] && unshare --mount true 2>/dev/null; then
  exec unshare --mount bash -c "$inner" "$bundle" "$@"
elif unshare --user --map-root-user --mount true 2>/dev/null; then
  exec unshare --user --map-root-user --mount bash -c "$inner" "$bundle" "$@"
fi
echo "with-test-ca: no mount namespace can be made here, so the test authority cannot be trusted" >&2
exit 1
