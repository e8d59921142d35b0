#pragma once

// tamsel --info FILE [--json] [--threads N] [--entry NAME]: the figures of the IFS 信息 window
// for an IFS text file, an entry of an IFS library or a document, printed as "key: value" lines
// (or one JSON object), without a window and without a display. The system's figures come
// first, then each page's as it is analysed, so that a long page list is never held twice.
class CInfoCommand
{
public:
    // True when the arguments ask for it ("--info").
    static bool Handles(int argc, char* argv[]);
    // Runs it on a core application of its own; the exit status of the program.
    static int Run(int argc, char* argv[]);
};
