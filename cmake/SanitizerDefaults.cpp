// AddressSanitizer's defaults for every program of the tree, beneath whatever ASAN_OPTIONS adds:
// undefined-behaviour checks trap (an illegal instruction), and this makes a trap print the stack
// trace that names the failing line.
extern "C" const char* __asan_default_options()
{
    return "handle_sigill=1";
}
