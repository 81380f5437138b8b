// The programs' entry. Everything it does lives in ProgramEntry, shared by both programs.
#include "app/ProgramEntry.h"

int main() {
    return runProgram();
}
