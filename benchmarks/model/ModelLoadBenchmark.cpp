// How loading grows with the model: a model of 1, 4 and 16 copies of the 1929 car through loadModel, draw
// jobs and all, once with each copy included from the car's file and once with the car's text written out
// in the model file itself, its own includes pasted (the same tags in one file). The car's projections
// select their targets with "all markedAs=..", over every copy built before, and the builder's marks index
// hands them the records carrying the mark without reading any other record's marks; the draw jobs are
// packed from the builder's own records. 16 copies take 14 to 16.5 times as long as one, included or
// written out (29 and 32 times when every selection read every vertex's marks). And a small file that puts 200 "mark" tags on 600 thousand vertices, which must load in
// under a second. Needs a display for its hidden GL window (scripts/with_display.sh).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "benchmarks/support/BenchmarkFiles.h"
#include "benchmarks/support/BenchmarkGL.h"
#include "data/FileLoader.h"
#include "tests/support/TempAppRoot.h"

namespace {

const char* const carFile = "/dt/models/cars/998_1929_deusenberg_j/root01.txt";
const char* const carFolder = "/dt/models/cars/998_1929_deusenberg_j";

// A model file that includes the car copiesN times in a row along X.
std::string copiesModel(int copiesN) {
    std::string text = "<model>\n";
    for (int copyN = 0; copyN < copiesN; copyN++)
        text += "<include=\"" + std::string(carFile) + "\" px=" + std::to_string(copyN * 40) + " />\n";
    return text + "</model>\n";
}

void loadCopiesOfTheCar(benchmark::State& state) {
    if (!prepareGL()) {
        state.SkipWithError("no display for a GL context");
        return;
    }
    int copiesN = static_cast<int>(state.range(0));
    std::string shippedData = appRootPath + "/dt";
    TempAppRoot root;
    root.linkFolder("/dt/models/cars", shippedData + "/models/cars");
    root.writeFile("/dt/models/bench/copies.txt", copiesModel(copiesN));
    loadInEveryRun(state, "/dt/models/bench/copies.txt");
    state.counters["copies"] = copiesN;
}
BENCHMARK(loadCopiesOfTheCar)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);

// The model file's lines without its "<model>" and "</model>", each "<include='..' ../>" line replaced by
// the included file's text so treated, in a group closed with the include's placement, as the include
// does. Paths are read from the folder of the file.
std::string inlinedText(const std::filesystem::path& file) {
    std::istringstream lines(readFile(file));
    std::string text;
    for (std::string line; std::getline(lines, line);) {
        size_t start = line.find_first_not_of(" \t");
        std::string_view body = start == std::string::npos ? "" : std::string_view(line).substr(start);
        if (body == "<model>" || body == "</model>")
            continue;
        if (body.substr(0, 10) != "<include='") {
            text += line + "\n";
            continue;
        }
        size_t nameEnd = body.find('\'', 10);
        std::string name(body.substr(10, nameEnd - 10));
        std::string placement(body.substr(nameEnd + 1, body.rfind("/>") - nameEnd - 1));
        text += "<group>\n" + inlinedText(file.parent_path() / name) + "</group" + placement + ">\n";
    }
    return text;
}

// A model file that writes the car out copiesN times in a row along X, each copy in a group of its own as
// an include would be. It lies in a folder beside a copy of the cars' folder made of links, so that the
// car's elements, variant script and texture are found as from its own file.
std::string inlineCopiesModel(const std::string& carText, int copiesN) {
    std::string text = "<model>\n";
    for (int copyN = 0; copyN < copiesN; copyN++)
        text += "<group>\n" + carText + "</group px=" + std::to_string(copyN * 40) + ">\n";
    return text + "</model>\n";
}

void loadCopiesOfTheCarInline(benchmark::State& state) {
    if (!prepareGL()) {
        state.SkipWithError("no display for a GL context");
        return;
    }
    int copiesN = static_cast<int>(state.range(0));
    std::filesystem::path shippedCar = appRootPath + carFolder;
    std::string carText = inlinedText(shippedCar / "root01.txt");
    TempAppRoot root;
    root.writeFile("/dt/models/inline/998_1929_deusenberg_j/copies.txt", inlineCopiesModel(carText, copiesN));
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(shippedCar))
        std::filesystem::create_symlink(entry.path(), root.rootPath + "/dt/models/inline/998_1929_deusenberg_j/" +
                                                          entry.path().filename().string());
    std::filesystem::create_symlink(shippedCar.parent_path() / "paints01.txt",
                                    root.rootPath + "/dt/models/inline/paints01.txt");
    loadInEveryRun(state, "/dt/models/inline/998_1929_deusenberg_j/copies.txt");
    state.counters["copies"] = copiesN;
}
BENCHMARK(loadCopiesOfTheCarInline)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);

// A file of some 5 KB: a sheet of 607202 vertices (the front and back of a box, 550 x 550 sections each),
// then 200 "mark" tags: most on all of them, some on those already marked and some on those right of the
// middle. The marks texts are full after the first twenty or so.
std::string manyMarksModel() {
    std::string text = "<model>\n<mt_type=phong uColor=#886644 />\n"
                       "<a=front,back vs=box whl=10,10,10 sectX=550 sectY=550 />\n";
    for (int markN = 0; markN < 200; markN++) {
        std::string name = "m" + std::to_string(markN);
        if (markN % 10 == 5)
            text += "<mark=" + name + ",n" + std::to_string(markN) + " markedAs=m0 />\n";
        else if (markN % 10 == 7)
            text += "<mark=" + name + " fromX=0 />\n";
        else
            text += "<mark=" + name + " all />\n";
    }
    return text + "</model>\n";
}

void loadManyMarks(benchmark::State& state) {
    if (!prepareGL()) {
        state.SkipWithError("no display for a GL context");
        return;
    }
    TempAppRoot root;
    std::string text = manyMarksModel();
    root.writeFile("/dt/models/bench/marks.txt", text);
    loadInEveryRun(state, "/dt/models/bench/marks.txt");
    state.counters["file bytes"] = static_cast<double>(text.size());
}
BENCHMARK(loadManyMarks)->Unit(benchmark::kMillisecond);

}  // namespace
