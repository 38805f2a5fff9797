// Reading and restoring state allocates and frees many small blocks; with AddressSanitizer's
// default quarantine the freed ones alone pass the fuzzers' memory limit over a large corpus.
extern "C" const char* __asan_default_options()
{
    return "quarantine_size_mb=16";
}
