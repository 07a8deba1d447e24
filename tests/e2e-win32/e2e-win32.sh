#!/usr/bin/env bash
# End-to-end checks of the real tavimor.exe under Wine, on its own X server (Xvfb with
# openbox), driven with xdotool as a person would, against the stand-in picture service.
# session.sh starts them all alike; each file holds the checks of one kind:
# checks-pictures.sh
#   lookup    numbers typed with letters and spaces in them (which the boxes refuse) and
#             both "查看" buttons: every sample format shows in its box, pixel for pixel
#             as the sample drawn where the box puts it, and the stand-in saw the number;
#             the animated GIF group icon (10010) shows and changes
#   save      a save button, a Chinese file name typed into the Windows save dialog, the
#             file's bytes equal to what the stand-in served
#   hostile   broken pictures of every format show only the background; nothing crashes
#   current   with the classic service answering an HTML page, a number only today's
#             HTTPS service knows shows its picture (the classic service asked first,
#             then the current one through https_proxy, trusting the test authority),
#             and the save through the real dialog writes its bytes; prints the time
#             from the click to the picture through the hand-over and for a classic
#             answer alone
#   largest   the largest picture of each format the decode limit lets through (PNG,
#             JPEG, BMP, PCX, GIF: largest-pictures.py) shows in its box, and the
#             program goes on; prints the time each took
# checks-network.sh
#   misbehave servers that answer badly (reset, lying and endless bodies, no length, an
#             empty body, a 404 page) leave the window working: a normal lookup after
#             each shows its picture; a redirect shows the picture it leads to, and a
#             redirect loop ends after six requests
#   stall     a server that stops sending mid-body: the window works again after the
#             30 s receive time-out (the check takes those 30 s)
#   animating the animated GIF group icon goes on changing while an avatar lookup is held
#             by a server that stops mid-body (the clock line standing still meanwhile)
# checks-window.sh
#   clock     the clock line changes from one tick to the next
#   fakedclock under a clock libfaketime stops at a date (the program and its wineserver
#             started again), the clock line stands still for three ticks; another date
#             shows another line
#   reminder  "查看" with an empty number box brings up the "提醒" box, sends nothing and
#             leaves the picture box empty; OK dismisses it
#   drag      pressing the left button on the window's background, a label, a group box
#             or a picture box and moving drags the window along
#   close     Esc ends the program with exit code 0 and the maker's page opened once
#   options   --help shows the usage in a box and exits 0; a wrong --service or
#             TAVIMOR_SERVICE shows the error and exits 2, no window
#   e2e-win32.sh <win32 build dir> <stand-in dir> <artifact folder> CHECK
# Each run has a Wine prefix of its own, linked from the build's, with its own wineserver
# on this run's display (scripts/lib/wineprivate.sh). The shell's
# opener for web pages is winebrowser, which hands the address to xdg-open: the session's
# recording xdg-open writes each call to $xsWork/opened. A failing check keeps its last
# screenshot and the logs in the artifact folder.
set -euo pipefail

build=$(cd "$1" && pwd)
standinDir=$(cd "$2" && pwd)
mkdir -p "$3"
artifacts=$(cd "$3" && pwd)
check=$4
checks="lookup save clock fakedclock misbehave stall hostile reminder drag animating close current options largest"
case " $checks " in *" $check "*) ;; *)
    echo "usage: $0 <win32 build dir> <stand-in dir> <artifact folder> ${checks// /|}" >&2
    exit 2
    ;;
esac
source=$(cd "$(dirname "$0")/../.." && pwd)
here=$(cd "$(dirname "$0")" && pwd)
checkStarted=$SECONDS

# shellcheck source=tests/e2e-win32/session.sh
source "$here/session.sh"
case "$check" in
lookup | save | hostile | current | largest) source "$here/checks-pictures.sh" ;;
misbehave | stall | animating) source "$here/checks-network.sh" ;;
*) source "$here/checks-window.sh" ;;
esac

case "$check" in
current) checkCurrent ;;
options) checkOptions ;;
lookup) checkLookup ;;
largest) checkLargest ;;
save) checkSave ;;
clock) checkClock ;;
fakedclock) checkFakedClock ;;
misbehave) checkMisbehave ;;
stall) checkStall ;;
hostile) checkHostile ;;
reminder) checkReminder ;;
drag) checkDrag ;;
animating) checkAnimating ;;
close) checkClose ;;
esac
echo "$check: passed in $((SECONDS - checkStarted)) s ($(basename "$(dirname "$(command -v wine)")")/wine, $(objdump -f "$build/app/tavimor.exe" | sed -n 's/.*file format //p'))"
