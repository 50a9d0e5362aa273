#!/usr/bin/env python3
"""Checks a Quadrel disk log as the Linux tests read one: whole 82-byte lines of 80 Windows-1252
characters and one CR LF, each either a timed line ("hh:mm:ss " and text) or a dump's continuation
(blanks); the first line is "Storage logging enabeled" and the last "Logging disabled".
Further arguments are texts that some line must hold. Usage: check_log.py LOGFILE [TEXT...]"""
import re
import sys

data = open(sys.argv[1], "rb").read()
problems = []
if not data or len(data) % 82:
    problems.append("%d bytes, not whole 82-byte lines" % len(data))
lines = [data[i:i + 82] for i in range(0, len(data) - len(data) % 82, 82)]
timed = re.compile(rb"^([01]\d|2[0-3]):[0-5]\d:[0-5]\d ")
for number, line in enumerate(lines, 1):
    if line[80:] != b"\r\n" or b"\r" in line[:80] or b"\n" in line[:80]:
        problems.append("line %d does not end in one CR LF" % number)
    elif not timed.match(line) and not line.startswith(b"    "):
        problems.append("line %d is neither timed nor a continuation: %r" % (number, line[:40]))
text = [line[:80].decode("cp1252").rstrip() for line in lines]
if text and not text[0].endswith("Storage logging enabeled"):
    problems.append("the first line is %r" % text[0])
if text and not text[-1].endswith("Logging disabled"):
    problems.append("the last line is %r" % text[-1])
for wanted in sys.argv[2:]:
    if not any(wanted in line for line in text):
        problems.append("no line holds %r" % wanted)
if problems:
    print("\n".join("check_log: " + p for p in problems[:20]))
    sys.exit(1)
print("check_log: %d lines, all well formed" % len(lines))
