#!/usr/bin/env bash
# The stand-ins of the Windows HTTPS tests: Linux programs on 127.0.0.1, each playing
# both picture services (the classic one plain, the current one behind CONNECT with TLS
# and the test authority of CA_DIR), each misbehaving its own way:
#   tls-standins.sh start BUILD_DIR STANDIN CA_DIR
#   tls-standins.sh stop BUILD_DIR
# Each has the folder BUILD_DIR/tls-standin/NAME with its proxy ("http://127.0.0.1:PORT")
# and requests.log; all serve BUILD_DIR/tls-standin/pictures:
#   classic   10001.jpg (5000 bytes), 10002.gif (3000), 30001.jpg (2000), 40001.jpg (2500),
#             default.bmp (3)
#   current   q1.qlogo.cn/10001.jpg (250000 bytes, reads of 102400),
#             q1.qlogo.cn/20001.jpg (4000), p.qlogo.cn/10002.gif (6000); others 404
set -euo pipefail

action=$1
root=$(realpath -m "$2")/tls-standin
# name and the stand-in's options beside --tls
standins=(
  "good|"
  "classic-only|--misbehave-classic html-page"
  "silent|--misbehave-classic silent"
  "html-page|--misbehave-classic html-page"
  "empty-body|--misbehave-classic empty-body"
  "reset-at-once|--misbehave-classic reset-at-once"
  "both-fail|--misbehave-classic html-page --misbehave-current not-found-page"
  "wrong-name|--tls-cert wrong-name"
  "expired|--tls-cert expired"
  "unknown-issuer|--tls-cert unknown-issuer"
)

picture() {  # FILE SIGNATURE SIZE: the signature, then random bytes up to SIZE
  mkdir -p "$(dirname "$1")"
  { printf "$2"; head -c "$3" /dev/urandom; } | head -c "$3" > "$1"
}

stopAll() {
  for pidFile in "$root"/*/pid; do
    [ -f "$pidFile" ] && kill "$(cat "$pidFile")" 2>/dev/null || true
  done
}

case "$action" in
start)
  standin=$3
  ca=$(realpath -e "$4")
  stopAll
  rm -rf "$root"
  pictures=$root/pictures
  picture "$pictures/10001.jpg" '\xff\xd8\xff\xe0' 5000
  picture "$pictures/10002.gif" 'GIF89a' 3000
  picture "$pictures/30001.jpg" '\xff\xd8\xff\xe3' 2000
  picture "$pictures/40001.jpg" '\xff\xd8\xff\xe4' 2500
  printf 'BM!' > "$pictures/default.bmp"
  picture "$pictures/q1.qlogo.cn/10001.jpg" '\xff\xd8\xff\xe1' 250000
  picture "$pictures/q1.qlogo.cn/20001.jpg" '\xff\xd8\xff\xe2' 4000
  picture "$pictures/p.qlogo.cn/10002.gif" 'GIF87a' 6000
  for entry in "${standins[@]}"; do
    name=${entry%%|*}
    dir=$root/$name
    mkdir -p "$dir"
    # shellcheck disable=SC2086
    setsid "$standin" --port 0 --folder "$pictures" --tls "$ca" ${entry#*|} --log "$dir/requests.log" \
      > "$dir/stdout" 2> "$dir/stderr" < /dev/null &
    echo $! > "$dir/pid"
  done
  for entry in "${standins[@]}"; do
    dir=$root/${entry%%|*}
    port=""
    for _ in $(seq 100); do
      port=$(sed -n 's/^listening on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$dir/stdout")
      [ -n "$port" ] && break
      sleep 0.1
    done
    [ -n "$port" ] || { echo "tls-standins: ${entry%%|*} did not start" >&2; cat "$dir/stderr" >&2; exit 1; }
    echo "http://127.0.0.1:$port" > "$dir/proxy"
  done
  ;;
stop)
  stopAll
  ;;
*)
  echo "usage: $0 start BUILD_DIR STANDIN CA_DIR | stop BUILD_DIR" >&2
  exit 2
  ;;
esac
