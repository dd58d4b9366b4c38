#pragma once

#include <string>
#include <string_view>

// The text of a CSV file as spreadsheets save it, turned into UTF-8: UTF-16
// with its byte-order mark (Excel's and LibreOffice's "Unicode text"), UTF-8
// with or without one, and otherwise Windows-1252, which Excel writes as plain
// "CSV" in Western European locales.
class CsvText {
public:
    static std::string ToUtf8(std::string_view bytes);

private:
    static std::string FromUtf16(std::string_view bytes, bool bigEndian);
    static std::string FromWindows1252(std::string_view bytes);
};
