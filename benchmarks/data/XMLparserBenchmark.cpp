// How fast a large, heavily commented model file is loaded, stripped of comments and scanned.
#include <benchmark/benchmark.h>

#include <string>

#include "data/XMLparser.h"
#include "tests/support/TempAppRoot.h"

// The model file is written once, before the timed loop, so only parsing is measured.
static void loadCommentedModel(benchmark::State& state) {
    TempAppRoot root;
    std::string text;
    // Each part puts two tags among one block, one line and one XML comment.
    for (int partN = 0; partN < state.range(0); partN++)
        text += "<a x=1/> /* block " + std::to_string(partN) + " */\n<b/> // line comment\n<!-- xml comment -->\n";
    root.writeFile("/dt/models/big.txt", text);
    for (auto _ : state) {
        // Constructed anew each round, since a parser already read to its end would leave no tags
        // to count.
        XMLparser parser("/dt/models/big.txt");
        int tagsN = 0;
        while (parser.nextTag())
            tagsN++;
        benchmark::DoNotOptimize(tagsN);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(loadCommentedModel)->Arg(1000)->Arg(8000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
