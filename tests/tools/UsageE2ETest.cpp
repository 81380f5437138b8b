// Every program and tool asked for --help prints its usage on stdout and exits 0, without opening anything.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/ChildProcess.h"
#include "tests/support/TempAppRoot.h"
#include "tests/support/ToolRun.h"

namespace {

TEST(Usage, helpPrintsTheUsageAndExitsWithCodeZero) {
    const struct {
        const char* program;
        const char* usageStart;
    } cases[] = {
        {"kestrova_tolvan", "usage: kestrova_tolvan"},
        {"kestrova_brennick", "usage: kestrova_brennick"},
        {"kestrova_view", "usage: kestrova_view FILE"},
        {"modelcheck", "usage: modelcheck [--root FOLDER]"},
        {"xdrive", "usage: xdrive wait PID"},
    };
    TempAppRoot outFolder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        // without a display: --help must not need one
        ToolRun run = runTool({"/usr/bin/env", "-u", "DISPLAY", testBinaryFolder() + "/" + c.program, "--help"},
                              outFolder.rootPath, 30000);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out.rfind(c.usageStart, 0), 0u) << run.out;
        EXPECT_EQ(run.err, "");
    }
}

}  // namespace
