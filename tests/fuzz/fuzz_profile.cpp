// The language file reader over arbitrary bytes: the first byte picks the
// byte-order mark put in front (none, UTF-16 LE, UTF-16 BE, UTF-8), so every
// decoding path is reached; then the reads the catalogue makes (the language
// names and counts in one pass, every named language's texts in a second), the
// single-key read of the selection, and the langsel edit the writer makes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "lang/AnsiCodePage.h"
#include "lang/ProfileFile.h"
#include "lang/ProfileWriter.h"

namespace {

constexpr std::string_view kBoms[] = {"", "\xFF\xFE", "\xFE\xFF", "\xEF\xBB\xBF"};
constexpr int kLanguages = 20;
constexpr int kTexts = 300;
// Every 37th text key: the same pass over the file for a fraction of the lookups.
constexpr int kTextStride = 37;

// The keys are the decimal numbers 0 to 299, as the catalogue names them.
const std::vector<std::u16string>& KeyNames() {
    static const std::vector<std::u16string> names = [] {
        std::vector<std::u16string> keys;
        for (int k = 0; k < kTexts; ++k) {
            const std::string digits = std::to_string(k);
            keys.emplace_back(digits.begin(), digits.end());
        }
        return keys;
    }();
    return names;
}

void CheckValues(const std::vector<std::u16string_view>& values, size_t asked) {
    if (values.size() != asked) __builtin_trap();
    for (std::u16string_view value : values)
        if (value.size() > ProfileFile::kMaxValueLength) __builtin_trap();
}

void ReadLikeTheCatalogue(const ProfileFile& profile) {
    const std::vector<std::u16string>& keyNames = KeyNames();
    std::vector<ProfileFile::KeyName> head;
    for (int k = 0; k < kLanguages; ++k) head.push_back({u"LanguageType", keyNames[static_cast<size_t>(k)]});
    head.push_back({u"LanguageSel", u"langsel"});
    head.push_back({u"Param_Resolution", u"item_num"});
    const std::vector<std::u16string_view> names = profile.Read(head);
    CheckValues(names, head.size());

    // A name's round trip through the code page names its text section.
    std::vector<std::u16string> sections;
    for (int k = 0; k < kLanguages && names[static_cast<size_t>(k)] != u"end"; ++k)
        sections.push_back(AnsiCodePage::ToWide(AnsiCodePage::FromWide(names[static_cast<size_t>(k)])));
    std::vector<ProfileFile::KeyName> texts;
    for (const std::u16string& section : sections)
        for (int j = 0; j < kTexts; j += kTextStride)
            texts.push_back({section, keyNames[static_cast<size_t>(j)]});
    const std::vector<std::u16string_view> values = profile.Read(texts);
    CheckValues(values, texts.size());
    for (std::u16string_view value : values) AnsiCodePage::FromWide(value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    std::string bytes(kBoms[data[0] % 4]);
    bytes.append(reinterpret_cast<const char*>(data + 1), size - 1);

    const ProfileFile profile = ProfileFile::Parse(bytes);
    ReadLikeTheCatalogue(profile);
    const std::u16string value = profile.ReadString(u"LanguageSel", u"langsel");
    if (value.size() > ProfileFile::kMaxValueLength) __builtin_trap();

    std::string edited;
    if (ProfileWriter::Edit(bytes, u"LanguageSel", u"langsel", u"7", edited)) {
        // What was written reads back.
        if (ProfileFile::Parse(edited).ReadString(u"LanguageSel", u"langsel") != u"7") __builtin_trap();
    }
    return 0;
}
