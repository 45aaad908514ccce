// How KES-Server ends when an exception escapes, and the standard library's throw helpers: the
// errors the program catches (std::bad_alloc) are thrown as ever, the others end it at once.
#include <cstdlib>
#include <exception>
#include <new>
#include <typeinfo>

// The definitions here take the library's place at the static link, so that two of its members
// stay out of the program: the default terminate handler's demangler (it writes the exception's
// type name to a console a Windows program has none of, about 46 KB), and the exceptions that
// carry a text (std::length_error, std::out_of_range, ...), which are built on the library's
// old copy-on-write string: a second string ABI of some 50 KB beside the one the program uses.
// None of those is caught anywhere in the program, so raising one ended it before, through the
// terminate handler's abort; it ends it now with the same abort where it is raised. Catch none
// of them in the server's code: read and check instead (docs/architecture.md).

namespace __gnu_cxx {
void __verbose_terminate_handler() {
    std::abort();
}
}  // namespace __gnu_cxx

namespace std {

// Thrown as ever: the hosts and the files adapter catch std::bad_alloc (and so the
// std::bad_array_new_length that derives from it); the others carry no text.
void __throw_bad_alloc() {
    throw bad_alloc();
}
void __throw_bad_array_new_length() {
    throw bad_array_new_length();
}
void __throw_bad_cast() {
    throw bad_cast();
}
void __throw_bad_typeid() {
    throw bad_typeid();
}
void __throw_bad_exception() {
    throw bad_exception();
}

// The errors with a text end the program where they are raised.
void __throw_logic_error(const char*) {
    abort();
}
void __throw_domain_error(const char*) {
    abort();
}
void __throw_invalid_argument(const char*) {
    abort();
}
void __throw_length_error(const char*) {
    abort();
}
void __throw_out_of_range(const char*) {
    abort();
}
void __throw_out_of_range_fmt(const char*, ...) {
    abort();
}
void __throw_runtime_error(const char*) {
    abort();
}
void __throw_range_error(const char*) {
    abort();
}
void __throw_overflow_error(const char*) {
    abort();
}
void __throw_underflow_error(const char*) {
    abort();
}

}  // namespace std
