/* sanitizer_setup.cpp: linked into every executable of the sanitizer build
 * (KORVI_SANITIZE) and nothing else: the sanitizers' default options and a
 * dlclose that keeps libraries loaded.
 *
 * The options live here rather than in the environment so that a test, the
 * viewer started by a program test, a fuzz target or a binary run by hand
 * all halt at the first report and use the repository's suppressions file;
 * ASAN_OPTIONS, UBSAN_OPTIONS and LSAN_OPTIONS still override them flag by
 * flag.  abort_on_error makes a report end the process by SIGABRT, which no
 * exit status of ours can be mistaken for.  fast_unwind_on_malloc stays at
 * its default: slow unwinding deadlocks with llvmpipe's JIT.
 */

/* Libraries unloaded at exit (Mesa's driver) would leave their frames in
 * leak reports as "<unknown module>", which no suppression can name.
 * Nothing of ours unloads a library on purpose. */
extern "C" int dlclose(void *)
{
   return 0;
}

extern "C" const char *__asan_default_options(void)
{
   return "halt_on_error=1:abort_on_error=1:detect_leaks=1:check_initialization_order=1";
}

extern "C" const char *__ubsan_default_options(void)
{
   return "halt_on_error=1:abort_on_error=1:print_stacktrace=1";
}

extern "C" const char *__lsan_default_options(void)
{
   return "suppressions=" KORVI_LSAN_SUPPRESSIONS;
}
