#!/usr/bin/env bash
# The stand-in picture service for the Windows download tests, a Linux program on
# 127.0.0.1, serving a folder of pictures made here:
#   standin-fixture.sh start BUILD_DIR STANDIN [MISBEHAVE]   writes BUILD_DIR/standin/proxy
#                                                ("http://127.0.0.1:PORT")
#   standin-fixture.sh stop BUILD_DIR [MISBEHAVE]
# One misbehaving as MISBEHAVE (a name tavimor-standin takes) has the folder
# BUILD_DIR/standin-MISBEHAVE instead.
# 10001.jpg is 5000 bytes (one read of 5001), 10002.gif 250000 (reads of 102400),
# 10003.gif 3500001 (several of the WinINet layer's 1 MiB stretches), default.bmp 3
# bytes; the service logs every request to BUILD_DIR/standin/requests.log.
set -euo pipefail

action=$1
misbehave=${4:-}
[ "$action" = stop ] && misbehave=${3:-}
dir=$(realpath -m "$2")/standin${misbehave:+-$misbehave}
case "$action" in
start)
  standin=$3
  rm -rf "$dir"
  mkdir -p "$dir/pictures"
  head -c 5000 /dev/urandom > "$dir/pictures/10001.jpg"
  head -c 250000 /dev/urandom > "$dir/pictures/10002.gif"
  head -c 3500001 /dev/urandom > "$dir/pictures/10003.gif"
  printf 'BM!' > "$dir/pictures/default.bmp"
  setsid "$standin" --port 0 --folder "$dir/pictures" --log "$dir/requests.log" ${misbehave:+--misbehave "$misbehave"} \
    > "$dir/stdout" 2> "$dir/stderr" < /dev/null &
  echo $! > "$dir/pid"
  for _ in $(seq 100); do
    port=$(sed -n 's/^listening on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$dir/stdout")
    if [ -n "$port" ]; then
      echo "http://127.0.0.1:$port" > "$dir/proxy"
      exit 0
    fi
    sleep 0.1
  done
  echo "standin-fixture: the stand-in did not start" >&2
  cat "$dir/stderr" >&2
  exit 1
  ;;
stop)
  [ -f "$dir/pid" ] && kill "$(cat "$dir/pid")" 2>/dev/null || true
  ;;
esac
