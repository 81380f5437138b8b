// ModelFileRun: one loader over the file, given the builder, without subject or draw-job lists.
#include "tests/support/ModelFileRun.h"

#include "model/ModelLoader.h"

int runModelFile(ModelBuilder* pMB, const std::string& dataPath) {
    ModelLoader loader(nullptr, nullptr, nullptr, 0, nullptr, pMB, dataPath, nullptr);
    while (loader.nextTag())
        loader.processTag();
    return 1;
}
