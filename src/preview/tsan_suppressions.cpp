// ThreadSanitizer build only: Debian's cpp-httplib is a shared library built without
// ThreadSanitizer, so the synchronisation inside it (atomics, inline in its code) is
// invisible and its own buffers handed between its threads look like races. Reports
// whose stack passes through that library are suppressed; the preview's own code, and
// every race between it and the render, is still checked.
extern "C" const char* __tsan_default_suppressions()
{
    return "race:libcpp-httplib.so\n";
}
