// The handler std::terminate calls when an exception escapes: it ends the program at once.
#include <cstdlib>
#include <exception>

// The library's default handler writes the exception's type name, demangled, to a console that a
// Windows program has none of, then aborts; its demangler alone is some 46 KB of the program. Its
// definition here takes the library's place at the link, and ends the program as it did: abort.
namespace __gnu_cxx {
void __verbose_terminate_handler() {
    std::abort();
}
}  // namespace __gnu_cxx
