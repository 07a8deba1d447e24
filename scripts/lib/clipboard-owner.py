"""Owns the X clipboard and serves one text until killed, noting each request.

    clipboard-owner.py TEXT READY REQUESTS

TEXT is served as UTF8_STRING and STRING. READY is created once the clipboard is ours.
Each request is appended to REQUESTS as a line: "targets" when a client asks what the
clipboard holds (Wine does so as soon as the owner changes), "text" when it takes the text
(at the paste). The end-to-end scripts wait on these lines instead of on the clock.
"""
import sys
import tkinter

text, ready, requests = sys.argv[1:4]
root = tkinter.Tk()
root.withdraw()


def note(request):
    with open(requests, "a", encoding="ascii") as log:
        log.write(request + "\n")


def targets(offset, _length):
    note("targets")
    return "TARGETS UTF8_STRING STRING" if int(offset) == 0 else ""


def content(offset, _length):
    note("text")
    return text if int(offset) == 0 else ""


root.selection_handle(targets, selection="CLIPBOARD", type="TARGETS", format="ATOM")
for kind in ("UTF8_STRING", "STRING"):
    root.selection_handle(content, selection="CLIPBOARD", type=kind, format=kind)
root.selection_own(selection="CLIPBOARD")
root.update()
open(ready, "w", encoding="ascii").close()
root.mainloop()
