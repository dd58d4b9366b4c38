#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// A private-profile (INI) file, read by section and key with the results of the
// Windows private-profile functions: names compare case-insensitively, the first
// of duplicate keys wins, a repeated section is ignored, an absent key or
// section reads as the empty string and values are cut to kMaxValueLength
// characters.
//
// Only the decoded text is kept. Each read is one pass over it that looks at the
// keys asked for and nothing else, so memory never grows with the number of
// lines, keys or sections the file holds.
class ProfileFile {
public:
    static constexpr size_t kMaxValueLength = 259;
    // Far beyond any real language file: a larger file is neither read nor written.
    static constexpr size_t kMaxFileBytes = 64u << 20;

    enum class Status { Read, Unreadable, TooLarge };

    struct KeyName {
        std::u16string_view section;
        std::u16string_view key;
    };

    ProfileFile() = default;
    // An unreadable path (absent, a folder, no permission) gives an empty profile;
    // so does a file of more than kMaxFileBytes, which is not read at all.
    static ProfileFile Load(const std::string& path);
    // As Load, but nothing when the file's bytes have the fingerprint known: a
    // caller that kept what it read from those bytes need not decode them again.
    static std::optional<ProfileFile> LoadIfChanged(const std::string& path, std::optional<size_t> known);
    static ProfileFile Parse(std::string_view bytes);

    Status GetStatus() const { return m_status; }
    // The file's size in bytes when it was too large to read.
    uint64_t FileSize() const { return m_fileSize; }
    // A digest of the bytes the profile was decoded from; none when the file
    // could not be read.
    std::optional<size_t> Fingerprint() const { return m_fingerprint; }

    // The values of keys, in their order, found in one pass over the file. The
    // views point into the profile.
    std::vector<std::u16string_view> Read(std::span<const KeyName> keys) const;
    // The value of key in section; the empty string when either is absent or empty.
    std::u16string ReadString(std::u16string_view section, std::u16string_view key) const;

    // One read the way the platform does it: opens and parses the file anew for
    // every call. Far slower than reading a loaded profile; kept to compare with.
    static std::u16string ReadString(const std::string& path, std::u16string_view section,
                                     std::u16string_view key);

private:
    static ProfileFile Decoded(std::string_view bytes, size_t fingerprint);
    static std::u16string_view CutValue(std::u16string_view value);

    std::u16string m_text;
    Status m_status = Status::Read;
    uint64_t m_fileSize = 0;
    std::optional<size_t> m_fingerprint;
};
