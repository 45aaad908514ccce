// The system's cryptographic generator through msvcrt's rand_s, which needs no further DLL.
#define _CRT_RAND_S
#include "platform/secure_random.h"

#include <stdlib.h>

#include <cstring>

bool secureRandom(void* buffer, std::size_t length) {
    auto* out = static_cast<unsigned char*>(buffer);
    while (length > 0) {
        unsigned int word = 0;
        if (rand_s(&word) != 0) return false;
        const std::size_t n = length < sizeof word ? length : sizeof word;
        std::memcpy(out, &word, n);
        out += n;
        length -= n;
    }
    return true;
}
