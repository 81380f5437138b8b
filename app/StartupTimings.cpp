// StartupTimings: stages are stamped with the wall clock, which the timing script can read too at the
// moment it launches the program; the sums of work use the same clock, read only while timings are on.
#include "app/StartupTimings.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

static const char* const workNames[startupWorkN] = {"other", "programs", "progress-bar", "textures", "model-files",
                                                    "first-frame"};

int timingsAsked(const char* environmentValue) {
    return environmentValue != nullptr && environmentValue[0] != 0 && std::strcmp(environmentValue, "0") != 0;
}

// The program's record, switched on before main so the first stage is the earliest the program can see.
static StartupTimings timingsFromEnvironment() {
    StartupTimings timings;
    timings.enabled = timingsAsked(std::getenv("KESTROVA_TIMINGS"));
    timings.switchedAtMicros = timings.pClock();
    return timings;
}

StartupTimings startupTimings = timingsFromEnvironment();

int64_t wallClockMicros() {
    auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::microseconds>(sinceEpoch).count();
}

const char* startupWorkName(int workKind) {
    if (workKind < 0 || workKind >= startupWorkN)
        return "?";
    return workNames[workKind];
}

int markStartupStage(StartupTimings* pTimings, const char* stageName) {
    if (!pTimings->enabled)
        return 0;
    std::fprintf(pTimings->pOut, "timing stage %s %lld\n", stageName, static_cast<long long>(pTimings->pClock()));
    return 1;
}

// Charges the time since the last change to the current kind.
static void chargeCurrentWork(StartupTimings* pTimings) {
    int64_t now = pTimings->pClock();
    pTimings->spentMicros[pTimings->currentWork] += now - pTimings->switchedAtMicros;
    pTimings->switchedAtMicros = now;
}

// NOTE: never inlined, and with a body the optimiser keeps: a call folded into its caller or dropped as
// doing nothing leaves callgrind no function to cut at (the frame functions are inlined in a release build).
__attribute__((noinline)) void startupProfileCut() {
    __asm__ __volatile__("");
}

int openStartupWork(StartupTimings* pTimings, int workKind) {
    int previousKind = pTimings->currentWork;
    if (workKind < 0 || workKind >= startupWorkN)
        return previousKind;
    if (workKind == workFirstFrame)
        startupProfileCut();
    chargeCurrentWork(pTimings);
    pTimings->currentWork = workKind;
    pTimings->timesOpened[workKind]++;
    return previousKind;
}

int closeStartupWork(StartupTimings* pTimings, int previousKind) {
    if (previousKind < 0 || previousKind >= startupWorkN)
        return 1;
    if (pTimings->currentWork == workFirstFrame)
        startupProfileCut();
    chargeCurrentWork(pTimings);
    pTimings->currentWork = previousKind;
    return 1;
}

int reportStartupWork(StartupTimings* pTimings) {
    if (!pTimings->enabled)
        return 0;
    chargeCurrentWork(pTimings);
    for (int kind = 1; kind < startupWorkN; kind++)
        if (pTimings->timesOpened[kind] > 0)
            std::fprintf(pTimings->pOut, "timing spent %s %lld %d\n", workNames[kind],
                         static_cast<long long>(pTimings->spentMicros[kind]), pTimings->timesOpened[kind]);
    std::fprintf(pTimings->pOut, "timing spent %s %lld 0\n", workNames[workOther],
                 static_cast<long long>(pTimings->spentMicros[workOther]));
    return 1;
}
