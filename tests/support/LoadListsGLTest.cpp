// LoadLists: freeing the lists of a load of the test's own.
#include "tests/support/LoadListsGLTest.h"

#include "app/GLplatform.h"
#include "app/SceneSubj.h"
#include "render/DrawJob.h"

void LoadLists::release() {
    for (SceneSubj* pSubj : subjs)
        delete pSubj;
    for (DrawJob* pJob : jobs)
        delete pJob;
    if (!buffers.empty())
        glDeleteBuffers(static_cast<GLsizei>(buffers.size()), buffers.data());
    subjs.clear();
    jobs.clear();
    buffers.clear();
}
