// The roster reader over arbitrary bytes: decoding (UTF-16 with either byte
// order, UTF-8, Windows-1252), the separator line and guess, quoted cells, the
// header and every row's checks. A file is refused only with an InputError,
// and every row it accepts holds numbers the recorder can store.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "provision/InputError.h"
#include "provision/Roster.h"

namespace {

bool IsStorable(std::string_view number, size_t length) {
    if (number.size() != length) return false;
    for (const char c : number) {
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'))) return false;
    }
    return true;
}

void CheckRows(const Roster& roster) {
    size_t line = 0;
    for (const Roster::Row& row : roster.Rows()) {
        if (!IsStorable(row.deviceNumber, Roster::kDeviceNumberLength)) __builtin_trap();
        if (!IsStorable(row.officerNumber, Roster::kOfficerNumberLength)) __builtin_trap();
        if (row.line <= line || row.extras.size() != roster.ExtraHeaders().size()) __builtin_trap();
        if (roster.FindDevice(row.deviceNumber) != &row) __builtin_trap();
        line = row.line;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    try {
        CheckRows(Roster::Parse(bytes, "fuzz.csv"));
    } catch (const InputError&) {
        // A refused file is an expected outcome.
    }
    return 0;
}
