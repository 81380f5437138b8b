// BenchmarkGL: the hidden GL window and the programs' shaders that the benchmarks building draw jobs need,
// made once for the whole run.
#pragma once

// Opens the window and loads the shaders on the first call. false without a display.
bool prepareGL();
