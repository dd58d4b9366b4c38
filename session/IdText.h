#pragma once

#include <string>
#include <string_view>

// The two parts of a recorder's ID text as the pattern "%5s-%6s" reads them:
// blanks before a part are skipped, the device part takes up to five non-blank
// bytes, a hyphen must follow, the officer part takes up to six non-blank bytes.
// A part the scan does not reach stays empty. Reads only the bytes of the text,
// up to a NUL.
struct IdText {
    std::string device;
    std::string officer;

    static IdText Scan(std::string_view text);
};
