// The three standard descriptors at start-up. A program started with one of them closed
// (`quadrel >&-`) would hand that number to the first file it opens, the log file, and the
// headless echo or the script notes would then land in the log. So before anything else is
// opened, every closed one of descriptors 0-2 is opened on /dev/null.
#pragma once

// Opens /dev/null on each closed standard descriptor (0 for reading, 1 and 2 for writing). Returns
// false when one stays closed (/dev/null cannot be opened); the program must not go on then.
bool OpenClosedStandardStreams();
