// The font library keeps a few allocations of its cache for the life of the
// process, which the leak checker reports at exit; they are not the
// program's. The checker asks this function for its suppressions.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
