// The model files that once broke or held a load (fuzz/findings/), and the element files the same campaign
// described, written here: a chain of 10,000 element files, and 30 files each doubling a face to 524,288
// vertices before it elements the next. Each is loaded from the folder of the 1929 car, as the fuzz target
// loads its inputs, so that their includes of its files resolve. A run reports the load's time, and, as the
// counter peak_MB, how far modelcheck loading the file peaks above modelcheck loading an empty model.
// No file under 20 KB may hold a load for more than a second. Needs a display (scripts/with_display.sh).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/ProgramEntry.h"
#include "benchmarks/support/BenchmarkFiles.h"
#include "benchmarks/support/BenchmarkGL.h"
#include "benchmarks/support/ModelcheckPeak.h"
#include "tests/support/TempAppRoot.h"

namespace fs = std::filesystem;

namespace {

const char* const carFolder = "/dt/models/cars/998_1929_deusenberg_j";

// A data folder of the benchmark's own: the shipped shaders, the shipped models linked file by file, every
// one of them also in the car's folder under its name (the car's own first), where the inputs are written.
class FindingsRoot {
public:
    explicit FindingsRoot(const std::string& shippedData) {
        linkShippedData(root, shippedData);
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(fs::path(shippedData) / "models"))
            if (entry.is_regular_file())
                linkFileOnce(entry.path(), fs::path(root.rootPath + carFolder) / entry.path().filename());
    }

    // Writes the input into the car's folder. Returns its data path.
    std::string write(const std::string& name, const std::string& text) {
        root.writeFile(std::string(carFolder) + "/" + name, text);
        return std::string(carFolder) + "/" + name;
    }

    TempAppRoot root;
};

// Writes a chain of elementsN files, each elementing the next, the last one a box. Returns the first's name.
std::string writeElementChain(FindingsRoot* pRoot, int elementsN) {
    std::string folder = "chain" + std::to_string(elementsN);
    for (int fileN = 0; fileN < elementsN; fileN++) {
        std::string next = "e" + std::to_string(fileN + 1) + ".txt";
        pRoot->write(folder + "/e" + std::to_string(fileN) + ".txt",
                     fileN + 1 < elementsN ? "<element=\"" + next + "\" />\n"
                                           : "<mt_type=phong uColor=#808080 />\n<a=front vs=box whl=1,1,1 />\n");
    }
    return folder + "/e0.txt";
}

// Writes filesN files, each doubling a box's face 17 times and elementing the next. Returns the first's name.
std::string writeElementMultiplier(FindingsRoot* pRoot, int filesN) {
    std::string folder = "mult" + std::to_string(filesN);
    std::string doubled = "<mt_type=phong uColor=#808080 />\n";
    for (int levelN = 0; levelN < 17; levelN++)
        doubled += "<group>";
    doubled += "<a=front vs=box whl=1,1,1 />";
    for (int levelN = 0; levelN < 17; levelN++)
        doubled += "</group><clone px=1 />";
    for (int fileN = 0; fileN < filesN; fileN++) {
        std::string next = fileN + 1 < filesN ? "\n<element=\"m" + std::to_string(fileN + 1) + ".txt\" />" : "";
        pRoot->write(folder + "/m" + std::to_string(fileN) + ".txt", doubled + next + "\n");
    }
    return folder + "/m0.txt";
}

// Loads the input in every run, then measures modelcheck's peak on it above its peak on an empty model.
void loadFinding(benchmark::State& state, const std::string& name) {
    if (!prepareGL()) {
        state.SkipWithError("no display for a GL context");
        return;
    }
    FindingsRoot findings(executableFolder() + "/dt");
    std::string dataPath;
    std::string text;
    if (name == "element_chain_10000") {
        dataPath = findings.write(name + ".txt", "<element=\"" + writeElementChain(&findings, 10000) + "\" />\n");
    } else if (name == "element_mult_30") {
        dataPath = findings.write(name + ".txt", "<element=\"" + writeElementMultiplier(&findings, 30) + "\" />\n");
    } else {
        text = readFile(fs::path(KESTROVA_SOURCE_DIR) / "fuzz" / "findings" / name);
        if (text.empty()) {
            state.SkipWithError("the finding cannot be read");
            return;
        }
        dataPath = findings.write(name, text);
    }
    loadInEveryRun(state, dataPath);
    std::string emptyPath = findings.write("empty.txt", "<model>\n</model>\n");
    long peakKilobytes = modelcheckPeakKilobytes(findings.root.rootPath, dataPath);
    long emptyKilobytes = modelcheckPeakKilobytes(findings.root.rootPath, emptyPath);
    if (peakKilobytes >= 0 && emptyKilobytes >= 0)
        state.counters["peak_MB"] = static_cast<double>(peakKilobytes - emptyKilobytes) / 1024;
    if (!text.empty())
        state.counters["file_KB"] = static_cast<double>(text.size()) / 1024;
}

// One benchmark an input: the files of fuzz/findings/ in name order, then the two element families.
int registerFindings() {
    std::vector<std::string> names;
    fs::path folder = fs::path(KESTROVA_SOURCE_DIR) / "fuzz" / "findings";
    std::error_code noFolder;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, noFolder))
        if (entry.path().extension() == ".txt")
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    names.push_back("element_chain_10000");
    names.push_back("element_mult_30");
    for (const std::string& name : names)
        benchmark::RegisterBenchmark(("loadFuzzFinding/" + name).c_str(), loadFinding, name)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
    return 1;
}

[[maybe_unused]] const int findingsRegistered = registerFindings();

}  // namespace
