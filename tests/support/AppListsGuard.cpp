// AppListsGuard: the lists own their records, so what is taken back is deleted.
#include "tests/support/AppListsGuard.h"

#include <vector>

#include "model/Material.h"

// Deletes the records of the list past its first n, and shortens it to n.
template <typename Record>
static void truncateOwned(std::vector<Record*>* pList, size_t n) {
    for (size_t recordN = n; recordN < pList->size(); recordN++)
        delete (*pList)[recordN];
    if (pList->size() > n)
        pList->resize(n);
}

AppListsGuard::AppListsGuard() : colorsN(appColorsList.size()), adjustsN(appMaterialAdjustsList.size()) {}

AppListsGuard::~AppListsGuard() {
    truncateOwned(&appColorsList, colorsN);
    truncateOwned(&appMaterialAdjustsList, adjustsN);
}
