// LineTags: the loader's handlers of the tags that finish a line drawn with "line" and "p".
// The geometry is the builder's (builder/LineCurves.cpp); the handlers keep the loader's line state.
#include "model/ModelLoader.h"

#include "builder/ModelBuilder.h"

// </line>  closes the open line: closes its group, marks its ends, restores the material saved by <line>
// and rounds its marked corners
int ModelLoader::processTag_lineClose() {
    if (lineStartsAt < 0)
        return logTagError("processTag_lineClose", "no open line");
    ModelBuilder* pMB = pModelBuilder;
    int firstN = lineStartsAt;
    lineStartsAt = -1;
    // A stray "/group" inside the line may have closed the line's group already; a group that the
    // including file opened is never closed here.
    if (fileGroupOpen())
        pMB->releaseGroup();
    else
        logTagError("processTag_lineClose", "the line's group was closed before it");
    if (!pMB->materialsStack.empty()) {
        pMB->usingMaterialN = pMB->materialsStack.back();
        pMB->materialsStack.pop_back();
    }
    if (firstN >= static_cast<int>(pMB->vertices.size()))
        return logTagError("processTag_lineClose", "line has no points");
    pMB->vertices.back()->lineMark = 1;
    pMB->vertices[firstN]->lineMark = -1;
    return pMB->processCurves(firstN);
}
