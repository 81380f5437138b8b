// AppListsGuard: lets a test add to the program-wide colour and adjustment lists (the scope "app" of the
// model files) and takes back, on destruction, every entry added while it was alive.
#pragma once

#include <cstddef>

class AppListsGuard {
public:
    // Notes how long appColorsList and appMaterialAdjustsList are.
    AppListsGuard();
    // Deletes the entries past the noted lengths.
    ~AppListsGuard();
    AppListsGuard(const AppListsGuard&) = delete;
    AppListsGuard& operator=(const AppListsGuard&) = delete;

private:
    size_t colorsN;
    size_t adjustsN;
};
