// Linked into the sanitizer build's executables only: shared libraries are never unloaded, so that
// LeakSanitizer can still name the GL driver's modules at exit and the suppressions can match them.
extern "C" int dlclose(void* /*handle*/) {
    return 0;
}
