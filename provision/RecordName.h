#pragma once

#include <cstddef>
#include <string>

// A name that claims and records keep, the operator's or the station's: 1 to
// kMaxBytes bytes of UTF-8 without control characters, so that every store's
// text column takes it and no reader of the records can be misled by it.
class RecordName {
public:
    static constexpr size_t kMaxBytes = 200;

    static bool IsUsable(const std::string& name);
    // The name; throws InputError naming the option when it is not usable.
    static std::string Checked(const std::string& option, const std::string& name);
};
