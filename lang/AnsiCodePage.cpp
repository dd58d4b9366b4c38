/*
 * Picks the code set for 8-bit text: a process-wide override, read and written under a mutex, or
 * else the locale's. Conversions go through the converter that IconvConverter::For returns for
 * that name.
 */
#include "lang/AnsiCodePage.h"

#include <langinfo.h>

#include <cstring>
#include <mutex>

#include "lang/IconvConverter.h"

namespace {

std::mutex g_overrideMutex;
std::string g_overrideCodeSet;

constexpr char kLocaleAsciiCodeSet[] = "ANSI_X3.4-1968";
constexpr char kPosixFallbackCodeSet[] = "WINDOWS-1252";

}  // namespace

void AnsiCodePage::SetCodeSet(const std::string& name) {
    std::lock_guard lock(g_overrideMutex);
    g_overrideCodeSet = name;
}

std::string AnsiCodePage::CodeSet() {
    {
        std::lock_guard lock(g_overrideMutex);
        if (!g_overrideCodeSet.empty()) return g_overrideCodeSet;
    }
    const char* localeCodeSet = nl_langinfo(CODESET);
    // An empty code set, or the ASCII name the C/POSIX locale reports, falls back to Windows-1252.
    if (localeCodeSet == nullptr || *localeCodeSet == '\0' ||
        std::strcmp(localeCodeSet, kLocaleAsciiCodeSet) == 0)
        return kPosixFallbackCodeSet;
    return localeCodeSet;
}

IconvConverter& AnsiCodePage::Converter() { return IconvConverter::For(CodeSet()); }

std::string AnsiCodePage::FromWide(std::u16string_view text) {
    // Empty text returns at once, without looking up the code set or a converter.
    if (text.empty()) return {};
    return IconvConverter::For(CodeSet()).FromWide(text);
}

std::u16string AnsiCodePage::ToWide(std::string_view text) {
    if (text.empty()) return {};
    return IconvConverter::For(CodeSet()).ToWide(text);
}
