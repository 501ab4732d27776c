// Sanitizer settings built into tobi482 when it is compiled with
// AddressSanitizer and UndefinedBehaviorSanitizer (TOBI482_SANITIZE).
//
// The end-to-end tests run the program with an environment of their own, so
// ASAN_OPTIONS and UBSAN_OPTIONS never reach it; these defaults take their
// place.  Every report aborts the process: a fault must not pass for the
// program's own status 1, the status of an input that ended early.
// Variables set in the environment still come on top of these.

extern "C" {

__attribute__((visibility("default"), used)) const char* __asan_default_options() {
  return "halt_on_error=1:abort_on_error=1:detect_leaks=1:check_initialization_order=1:"
         "strict_init_order=1:detect_stack_use_after_return=1";
}

__attribute__((visibility("default"), used)) const char* __ubsan_default_options() {
  return "halt_on_error=1:abort_on_error=1:print_stacktrace=1";
}

}  // extern "C"
