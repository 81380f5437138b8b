// StartupTimings: when start-up reaches its stages (window, programs built, models loaded, first frame)
// and which kinds of work its time went to, printed on stderr when the environment asks for it
// (KESTROVA_TIMINGS set and not "0"); silent otherwise. scripts/startup_times.sh reads the lines.
#pragma once

#include <cstdint>
#include <cstdio>

// The kinds of start-up work whose time is summed. Each moment is charged to one kind only: the one
// opened last, so a texture loaded inside a model file counts as texture work, not as model work.
enum StartupWork {
    workOther,             // whatever no kind below has opened
    workBuildingPrograms,  // compiling and linking shader programs, looking up their names
    workProgressBar,       // drawing and showing the loading bar
    workTextures,          // decoding, colour-keying and uploading texture images
    workModelFiles,        // reading model files and building, packing and uploading their meshes
    workFirstFrame,        // the first frame, from its window check to its swap
    startupWorkN
};

// Microseconds on the wall clock (since 1970), the clock the script reads at launch.
int64_t wallClockMicros();

// The clock and the sums of one start-up. Times are microseconds.
struct StartupTimings {
    int enabled = 0;                       // 1 when the lines are printed
    int64_t (*pClock)() = wallClockMicros;  // what the stages and the sums are read from
    FILE* pOut = stderr;                   // where the lines go
    int currentWork = workOther;           // the kind the time is charged to now
    int64_t switchedAtMicros = 0;          // when currentWork was last changed
    int64_t spentMicros[startupWorkN] = {};
    int timesOpened[startupWorkN] = {};
};

// The program's own record; enabled from the environment before main runs.
extern StartupTimings startupTimings;

// 1 when the text asks for timings: present, not empty and not "0".
int timingsAsked(const char* environmentValue);

// Prints "timing stage NAME MICROS" with the clock's time. 1 printed, 0 when timings are off.
int markStartupStage(StartupTimings* pTimings, const char* stageName);

// Charges the time since the last change to the current kind and makes workKind current.
// Returns the kind that was current before (to hand back to closeStartupWork).
int openStartupWork(StartupTimings* pTimings, int workKind);
// Charges the time since the last change to the current kind and makes previousKind current again.
// Returns 1.
int closeStartupWork(StartupTimings* pTimings, int previousKind);

// Where a profile of the start is cut: called as the first frame's work opens and as it closes (while
// timings are on), so that callgrind's --dump-before=startupProfileCut() parts the start before the first
// frame from that frame (scripts/startup_times.sh --callgrind). Does nothing else.
void startupProfileCut();

// Prints "timing spent NAME MICROS TIMES" for every kind that was opened, then "timing spent other
// MICROS 0". 1 printed, 0 when timings are off.
int reportStartupWork(StartupTimings* pTimings);

// The line name of a kind ("programs", "progress-bar", ...); "?" for a number that is no kind.
const char* startupWorkName(int workKind);

// Opens a kind of work for the program's own record for as long as it lives.
class StartupWorkScope {
public:
    explicit StartupWorkScope(int workKind) {
        if (startupTimings.enabled)
            previousKind = openStartupWork(&startupTimings, workKind);
    }
    ~StartupWorkScope() {
        if (startupTimings.enabled)
            closeStartupWork(&startupTimings, previousKind);
    }
    StartupWorkScope(const StartupWorkScope&) = delete;
    StartupWorkScope& operator=(const StartupWorkScope&) = delete;

private:
    int previousKind = workOther;
};
