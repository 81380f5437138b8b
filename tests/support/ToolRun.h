// ToolRun: runs a program of the build to its end with arguments, its output caught in files, so that an
// end-to-end test can check a tool's exit code and what it printed.
#pragma once

#include <string>
#include <vector>

// How one run ended and what it printed.
struct ToolRun {
    int exitCode = -1;  // 128 + signal when a signal ended it, -1 when it did not end in time
    std::string out;
    std::string err;
};

// True when every line of modelcheck's output belongs to the report of a data path's file: nothing was
// logged or warned.
bool onlyReportLines(const std::string& out);

// Runs the command (its first word a program's full path) with stdout and stderr in files of the folder.
// A run still going after timeoutMillis is killed (exit code -1).
ToolRun runTool(const std::vector<std::string>& command, const std::string& outFolder, int timeoutMillis);
