// Loading a big model: some 900 thousand builder vertices (a tank box of many sections, a tube swept along
// a long helix, eight 1929 cars side by side), timed through loadModel and reported as builder vertices
// (before merging) per second; and how much memory modelcheck takes above an empty model, for it and for
// the car written 16 times inline in one file, as MiB and bytes per builder vertex. Targets: 2 million
// builder vertices a second, 400 bytes a vertex. Needs a display (scripts/with_display.sh).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include "app/ProgramEntry.h"
#include "benchmarks/support/BenchmarkFiles.h"
#include "benchmarks/support/BenchmarkGL.h"
#include "benchmarks/support/ModelcheckPeak.h"
#include "builder/ModelBuilder1base.h"
#include "tests/support/TempAppRoot.h"

namespace fs = std::filesystem;

namespace {

const char* const carFolder = "/dt/models/cars/998_1929_deusenberg_j";

// A data folder of the benchmark's own: the shipped shaders, and the shipped models linked file by file, so
// that the benchmark can write its models beside them (the inline cars must stand in the car's folder for
// its includes to resolve).
class BigModelRoot {
public:
    explicit BigModelRoot(const std::string& shippedData) {
        linkShippedData(root, shippedData);
        root.writeFile("/dt/models/bench/empty.txt", "<model>\n</model>\n");
    }

    TempAppRoot root;
};

// A tank box of 230 sections a side, a tube of 32 sections swept along a helix of 7500 points, and eight
// copies of the car: some 895 thousand builder vertices in three materials and many subjects.
std::string bigModel() {
    std::string text = "<model>\n<mt_type=phong uColor=#a04030/>\n"
                       "<vs=box_tank whl=40,20,60 ext=2 sectR=8 sectX=230 sectY=230 sectZ=230/>\n"
                       "<a=\"front all,back all,left all,right all,top all,bottom all\"/>\n"
                       "<mt_type=phong uColor=#808080/>\n<line mark=path>\n";
    for (int pointN = 0; pointN < 7500; pointN++) {
        float a = 0.05f * static_cast<float>(pointN);
        text += "<p pxyz=" + std::to_string(50 * std::cos(a)) + "," + std::to_string(20 * a / 6.2831853f) + "," +
                std::to_string(50 * std::sin(a)) + "/>\n";
    }
    text += "</line>\n<group>\n<vs=cylinder whl=2,2,1 sectR=32/>\n<a=wrap/>\n<group2line=path/>\n</group>\n";
    for (int carN = 0; carN < 8; carN++)
        text += "<include=\"" + std::string(carFolder) + "/root01.txt\" px=" + std::to_string(carN * 40) +
                " pz=100 />\n";
    return text + "</model>\n";
}

// The car's model written 16 times over in one file, all in one place.
std::string sixteenInlineCars(const std::string& shippedData) {
    std::string car = readFile(shippedData + "/models/cars/998_1929_deusenberg_j/root01.txt");
    size_t bodyN = car.find("<model>");
    size_t endN = car.rfind("</model>");
    if (bodyN == std::string::npos || endN == std::string::npos)
        return "";
    std::string body = car.substr(bodyN + 7, endN - bodyN - 7);
    std::string text = "<model>\n";
    for (int copyN = 0; copyN < 16; copyN++)
        text += body;
    return text + "</model>\n";
}

// Loads the model in every run, counting its builder vertices, then measures modelcheck's peak on it
// above its peak on an empty model.
void loadAndMeasure(benchmark::State& state, BigModelRoot* pRoot, const std::string& dataPath) {
    BuilderListsTally before = builderListsTally;
    loadInEveryRun(state, dataPath);
    double verticesN = static_cast<double>(builderListsTally.verticesN - before.verticesN) /
                       static_cast<double>(std::max<int64_t>(state.iterations(), 1));
    state.counters["builder_vertices"] = verticesN;
    state.counters["vertices/s"] = benchmark::Counter(verticesN * static_cast<double>(state.iterations()),
                                                      benchmark::Counter::kIsRate);
    long peakKilobytes = modelcheckPeakKilobytes(pRoot->root.rootPath, dataPath);
    long emptyKilobytes = modelcheckPeakKilobytes(pRoot->root.rootPath, "/dt/models/bench/empty.txt");
    if (peakKilobytes < 0 || emptyKilobytes < 0 || verticesN <= 0) {
        state.SkipWithError("modelcheck could not be run");
        return;
    }
    double peakBytes = static_cast<double>(peakKilobytes - emptyKilobytes) * 1024;
    state.counters["peak_MB"] = peakBytes / (1024 * 1024);
    state.counters["peak_bytes/vertex"] = peakBytes / verticesN;
}

void loadBigModel(benchmark::State& state) {
    if (!prepareGL()) {
        state.SkipWithError("no display for a GL context");
        return;
    }
    BigModelRoot bigRoot(executableFolder() + "/dt");
    bigRoot.root.writeFile("/dt/models/bench/big.txt", bigModel());
    loadAndMeasure(state, &bigRoot, "/dt/models/bench/big.txt");
}
BENCHMARK(loadBigModel)->Unit(benchmark::kMillisecond)->Iterations(3);

void loadSixteenInlineCars(benchmark::State& state) {
    if (!prepareGL()) {
        state.SkipWithError("no display for a GL context");
        return;
    }
    std::string shippedData = executableFolder() + "/dt";
    std::string text = sixteenInlineCars(shippedData);
    if (text.empty()) {
        state.SkipWithError("the car's model cannot be read");
        return;
    }
    BigModelRoot bigRoot(shippedData);
    std::string dataPath = std::string(carFolder) + "/inline16.txt";
    bigRoot.root.writeFile(dataPath, text);
    loadAndMeasure(state, &bigRoot, dataPath);
}
BENCHMARK(loadSixteenInlineCars)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
