// The kernel's random generator (getrandom) behind secureRandom.
#include "platform/secure_random.h"

#include <sys/random.h>

#include <cerrno>

// Calls getrandom until the buffer is full, since one call may deliver fewer bytes or be
// interrupted. After false the buffer may be partly filled.
bool secureRandom(void* buffer, std::size_t length) {
    auto* p = static_cast<unsigned char*>(buffer);
    while (length > 0) {
        const ssize_t n = ::getrandom(p, length, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        length -= static_cast<std::size_t>(n);
    }
    return true;
}
