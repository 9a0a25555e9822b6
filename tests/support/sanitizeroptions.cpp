// The sanitizers' options for every test program, however it is started:
// ctest gives a test it discovered in a program only the first variable of
// an environment list, so options set there would not reach most tests.

extern "C" {

const char *__asan_default_options();
const char *__lsan_default_options();
const char *__ubsan_default_options();

__attribute__((used, visibility("default"))) const char *__asan_default_options() { return "detect_leaks=1:abort_on_error=0"; }

__attribute__((used, visibility("default"))) const char *__lsan_default_options()
{
    return "suppressions=" LODREK_SOURCE_DIR "/tests/lsan.supp:print_suppressions=0";
}

// A report of undefined behaviour fails the test that shows it.
__attribute__((used, visibility("default"))) const char *__ubsan_default_options()
{
    return "print_stacktrace=1:halt_on_error=1";
}
}
