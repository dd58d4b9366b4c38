#pragma once

#include <iconv.h>

#include <string>
#include <string_view>
#include <utility>

// A pair of iconv descriptors between one code set and UTF-16, opened once per
// code set and thread and kept for the life of the thread: loading a language
// file converts thousands of texts, and opening a converter costs far more than
// converting one.
class IconvConverter {
public:
    static IconvConverter& For(const std::string& codeSet);

    explicit IconvConverter(const std::string& codeSet);
    ~IconvConverter();
    IconvConverter(const IconvConverter&) = delete;
    IconvConverter& operator=(const IconvConverter&) = delete;

    const std::string& CodeSet() const { return m_codeSet; }

    // Unrepresentable characters (and unpaired surrogates) become '?'.
    std::string FromWide(std::u16string_view text);
    // Never loses a whole text: an invalid UTF-8 sequence becomes U+FFFD, a byte
    // Windows-1252 leaves undefined its C1 control character (as Windows converts
    // it), any other byte that starts no character U+FFFD.
    std::u16string ToWide(std::string_view text);

private:
    static constexpr char16_t kReplacement = u'\uFFFD';

    bool Opened() const;
    bool DecodesAsciiUnchanged();
    std::string AsciiFromWide(std::u16string_view text) const;
    std::u16string DecodeUnopened(std::string_view text) const;
    // What stands for the undecodable bytes at the start of text, and how many it replaces.
    std::pair<char16_t, size_t> Undecodable(std::string_view text) const;

    std::string m_codeSet;
    iconv_t m_fromWide;
    iconv_t m_toWide;
    bool m_utf8 = false;
    // Windows-1252 leaves five bytes undefined; Windows maps them to C1 controls and back.
    bool m_windows1252 = false;
    // ASCII text passes both ways byte for byte; lets pure ASCII skip iconv.
    bool m_asciiCompatible = false;
};
