/*
 * Works out the encoding from the leading bytes. A UTF-16 byte-order mark is checked first, then a
 * UTF-8 mark is dropped, then valid UTF-8 is kept as it is, and anything else is decoded as
 * Windows-1252. Both conversions build UTF-16 units and pass them to Utf8Codec::Encode.
 */
#include "provision/CsvText.h"

#include <array>

#include "lang/Utf8Codec.h"

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeBom = "\xFF\xFE";
constexpr std::string_view kUtf16BeBom = "\xFE\xFF";

// Windows-1252 at 0x80 to 0x9F; the five unassigned bytes keep their C1 code point.
constexpr std::array<char16_t, 32> kWindows1252High = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020,
                                                       0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D,
                                                       0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D,
                                                       0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A,
                                                       0x0153, 0x009D, 0x017E, 0x0178};

}  // namespace

std::string CsvText::ToUtf8(std::string_view bytes) {
    if (bytes.starts_with(kUtf16LeBom)) return FromUtf16(bytes.substr(kUtf16LeBom.size()), false);
    if (bytes.starts_with(kUtf16BeBom)) return FromUtf16(bytes.substr(kUtf16BeBom.size()), true);
    if (bytes.starts_with(kUtf8Bom)) bytes.remove_prefix(kUtf8Bom.size());
    // Plain ASCII is valid UTF-8 and passes through unchanged. A single invalid byte anywhere
    // makes the whole text be read as Windows-1252.
    if (Utf8Codec::IsValid(bytes)) return std::string(bytes);
    return FromWindows1252(bytes);
}

// An unpaired surrogate becomes U+FFFD; a last odd byte is no character and is dropped.
std::string CsvText::FromUtf16(std::string_view bytes, bool bigEndian) {
    std::u16string units(bytes.size() / 2, u'\0');
    for (size_t i = 0; i < units.size(); ++i) {
        const auto first = static_cast<unsigned char>(bytes[2 * i]);
        const auto second = static_cast<unsigned char>(bytes[2 * i + 1]);
        // The two bytes make one unit in the order the mark gives: in little-endian, 0x41 0x00
        // gives 0x0041.
        units[i] = static_cast<char16_t>(bigEndian ? (first << 8) | second : (second << 8) | first);
    }
    return Utf8Codec::Encode(units);
}

std::string CsvText::FromWindows1252(std::string_view bytes) {
    std::u16string units;
    units.reserve(bytes.size());
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        // Bytes below 0x80, and from 0xA0 up, become the code point of the same number. Only 0x80
        // to 0x9F go through the table, at index byte - 0x80.
        units.push_back(byte >= 0x80 && byte < 0xA0 ? kWindows1252High[byte - 0x80] : char16_t{byte});
    }
    return Utf8Codec::Encode(units);
}
