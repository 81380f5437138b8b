// The programs' entry. Everything it does lives in ProgramEntry, shared by both programs; the command line
// holds nothing but --help.
#include <cerrno>  // program_invocation_short_name
#include <cstdio>
#include <cstring>

#include "app/ProgramEntry.h"

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--help") == 0) {
        std::printf("usage: %s (no options; Escape quits)\n"
                    "  KESTROVA_LOG=1 prints every message of the log on stderr, KESTROVA_TIMINGS=1 the moments "
                    "of the start and, every 300 frames, how evenly the frames came\n",
                    program_invocation_short_name);
        return 0;
    }
    return runProgram();
}
