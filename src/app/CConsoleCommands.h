#pragma once

// The commands that need neither a window nor a display, besides --info (CInfoCommand):
// tamsel --render IFS_FILE IMAGE_FILE [--seed N], the picture of an IFS text file rendered as
// the image export renders it with the effect shown; --list LIBRARY, the names of a library's
// entries; --to-ifs DOCUMENT NAME, a document's pages as a library entry; --to-flame DOCUMENT
// [NAME], its drawn pages as a flame; --help; --version.
class CConsoleCommands
{
public:
    // True when the arguments ask for one of them ("--render", "--list", "--to-ifs",
    // "--to-flame", "--help" or "--version") rather than the window.
    static bool Handles(int argc, char* argv[]);
    // Runs it on a core application of its own; the exit status of the program.
    static int Run(int argc, char* argv[]);
};
