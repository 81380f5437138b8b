// BenchmarkFiles: plain reads and symbolic links through std::filesystem.
#include "benchmarks/support/BenchmarkFiles.h"

#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

std::string readFile(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    // An unopened file inserts no characters here, which only sets the stream's fail bit, so the
    // text stays "".
    text << file.rdbuf();
    return text.str();
}

void linkFileOnce(const fs::path& target, const fs::path& link) {
    fs::create_directories(link.parent_path());
    // Asks about the link itself, not its target: a dangling link counts as present, where
    // following it would report nothing and create_symlink would then throw.
    if (!fs::exists(fs::symlink_status(link)))
        fs::create_symlink(target, link);
}

void linkShippedData(const TempAppRoot& root, const std::string& shippedData) {
    root.linkFolder("/dt/shaders", shippedData + "/shaders");
    fs::path models = fs::path(shippedData) / "models";
    // The path below models is kept: models/cars/a.txt becomes /dt/models/cars/a.txt in the root.
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(models))
        if (entry.is_regular_file())
            linkFileOnce(entry.path(), fs::path(root.rootPath + "/dt/models") / fs::relative(entry.path(), models));
}
