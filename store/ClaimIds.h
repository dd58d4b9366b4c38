#pragma once

#include <cstdint>
#include <string>

// The random numbers a claim is known by: its token, which its later marks and
// its record name, and its holder's number, under which the station's
// connection or process holds a lock for as long as it lives.
class ClaimIds {
public:
    // 32 lower-case hex digits from the kernel's random source.
    static std::string NewToken();
    // A number from 1 to 2^62 - 1: it fits a PostgreSQL bigint and a file offset.
    static uint64_t NewHolder();
};
