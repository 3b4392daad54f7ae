// Fontconfig keeps its configuration for the life of the process once the PDF renderer asks it
// for a substitute font; the sanitizer would report that cache as a leak of every test here.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
