#pragma once

#include <optional>
#include <string>
#include <string_view>

// The recorder's texts (password, ID numbers, firmware version) are single bytes
// in one code page, the same in every program: Windows-1252, what units set up on
// Western systems hold, unless VELMORA_RECORDER_CODEPAGE names another iconv
// code set. A text with a character the code page cannot hold is never sent.
class RecorderText {
public:
    static constexpr char kCodePageVariable[] = "VELMORA_RECORDER_CODEPAGE";
    static constexpr char kDefaultCodePage[] = "WINDOWS-1252";

    static std::string CodePage();

    // Whether every character of the text has a byte of its own in the code page
    // (a NUL has none: it would end the text).
    static bool CanHold(std::u16string_view text);
    // The same for a UTF-8 text; invalid UTF-8 is never held.
    static bool CanHold(std::string_view utf8);

    // The text's bytes; empty when the code page cannot hold it.
    static std::optional<std::string> Encode(std::u16string_view text);
    // The bytes up to the first NUL; a byte the code page leaves undefined costs
    // only that byte.
    static std::u16string Decode(std::string_view bytes);
};
