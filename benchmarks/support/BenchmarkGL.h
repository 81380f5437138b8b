// BenchmarkGL: the hidden GL window and the programs' shaders that the benchmarks building draw jobs need,
// made once for the whole run, and the timed load of a model file.
#pragma once

#include <string>

#include <benchmark/benchmark.h>

// Opens the window and loads the shaders on the first call. false without a display.
bool prepareGL();

// Loads the model file through loadModel in every run, as the programs load a model, into lists of the
// benchmark's own; freeing what it made is not timed, and its messages go nowhere.
void loadInEveryRun(benchmark::State& state, const std::string& dataPath);
