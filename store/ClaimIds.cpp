/*
 * Draws claim identifiers from the kernel's random source: a hex token and a non-zero holder
 * number.
 */
#include "store/ClaimIds.h"

#include <sys/random.h>

#include <cstdio>
#include <stdexcept>

namespace {

template <typename Bytes>
void Fill(Bytes& bytes) {
    // A short read throws instead of using partly filled bytes.
    if (getrandom(&bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes))
        throw std::runtime_error("the kernel gave no random numbers for a claim");
}

}  // namespace

std::string ClaimIds::NewToken() {
    unsigned char bytes[16];
    Fill(bytes);
    std::string token;
    for (const unsigned char byte : bytes) {
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02x", byte);
        token += hex;
    }
    return token;
}

uint64_t ClaimIds::NewHolder() {
    constexpr uint64_t kLimit = (uint64_t{1} << 62) - 1;
    uint64_t number = 0;
    // Masking keeps the low 62 bits; a result of 0 is drawn again.
    while (number == 0) {
        Fill(number);
        number &= kLimit;
    }
    return number;
}
