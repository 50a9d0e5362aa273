#!/usr/bin/env python3
"""Compares the cycle figures of action 4 run in the window with those of the same program run
headless: for each of the sizes and methods checked, the smaller figure of the windowed logs over
the smaller of the headless ones must stay within the bound of its size. Prints the table.
Usage: cycle_figures.py --window LOG... --headless LOG..."""
import re
import sys

# Input size in bits: the bound of windowed / headless (the smaller of the runs each).
BOUNDS = {1001: 2.0, 5601: 1.5, 14001: 1.5}
METHODS = {"Classic": "classic", "SSA": "SSA"}
LINE = re.compile(r"Input\s+([\d,.]+) bits\s+(\w+)Cycles:\s+([\d,.]+)")


def smallest(paths):
    found = {}
    for path in paths:
        text = open(path, "rb").read().decode("cp1252")
        for match in LINE.finditer(text):
            bits = int(re.sub(r"[,.]", "", match.group(1)))
            key = (bits, match.group(2))
            cycles = int(re.sub(r"[,.]", "", match.group(3)))
            found[key] = min(found.get(key, cycles), cycles)
    return found


args = sys.argv[1:]
split = args.index("--headless")
window, headless = smallest(args[1:split]), smallest(args[split + 1:])
failed = False
print("%8s %-8s %12s %12s %7s %6s" % ("bits", "method", "window", "headless", "ratio", "bound"))
for bits, bound in BOUNDS.items():
    for method, name in METHODS.items():
        key = (bits, method)
        if key not in window or key not in headless:
            print("cycle_figures: no %s figure at %d bits" % (name, bits))
            failed = True
            continue
        ratio = window[key] / headless[key]
        print("%8d %-8s %12d %12d %7.2f %6.1f%s" %
              (bits, name, window[key], headless[key], ratio, bound, "" if ratio <= bound else "  too high"))
        failed |= ratio > bound
sys.exit(1 if failed else 0)
