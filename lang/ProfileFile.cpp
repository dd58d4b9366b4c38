#include "lang/ProfileFile.h"

#include <sys/stat.h>

#include <functional>
#include <unordered_map>

#include "fileio/FileAccess.h"
#include "lang/FileEncoding.h"
#include "lang/ProfileLine.h"
#include "lang/ProfileName.h"
#include "lang/TextLines.h"

namespace {

using NameIndex = std::unordered_map<std::u16string_view, size_t, ProfileName::Hasher, ProfileName::EqualTo>;

// The keys one read asks for, by section: a pass over the file looks up each
// line here and keeps the first value of every key asked for.
class WantedKeys {
public:
    static constexpr size_t kNone = static_cast<size_t>(-1);

    explicit WantedKeys(std::span<const ProfileFile::KeyName> keys) : m_slotOfKey(keys.size(), kNone) {
        for (size_t i = 0; i < keys.size(); ++i) {
            // An empty name names nothing: such a key reads as empty.
            if (keys[i].section.empty() || keys[i].key.empty()) continue;
            const auto [section, added] = m_sections.try_emplace(keys[i].section, m_keys.size());
            if (added) m_keys.emplace_back();
            const auto [slot, isNew] = m_keys[section->second].try_emplace(keys[i].key, m_values.size());
            if (isNew) m_values.emplace_back();
            m_slotOfKey[i] = slot->second;
        }
        m_found.assign(m_values.size(), false);
        m_seen.assign(m_keys.size(), false);
    }

    // The section a section line opens: kNone when it is not asked for, or when
    // it was opened before (a repeated section is skipped with all its keys).
    size_t Open(std::u16string_view name) {
        const auto found = m_sections.find(name);
        if (found == m_sections.end() || m_seen[found->second]) return kNone;
        m_seen[found->second] = true;
        return found->second;
    }

    void Offer(size_t section, std::u16string_view key, std::u16string_view value) {
        const auto found = m_keys[section].find(key);
        if (found == m_keys[section].end() || m_found[found->second]) return;
        m_found[found->second] = true;
        m_values[found->second] = value;
    }

    std::vector<std::u16string_view> Values() const {
        std::vector<std::u16string_view> values(m_slotOfKey.size());
        for (size_t i = 0; i < values.size(); ++i)
            values[i] = m_slotOfKey[i] == kNone ? std::u16string_view() : m_values[m_slotOfKey[i]];
        return values;
    }

private:
    NameIndex m_sections;
    std::vector<NameIndex> m_keys;
    std::vector<std::u16string_view> m_values;
    std::vector<bool> m_found;
    std::vector<bool> m_seen;
    std::vector<size_t> m_slotOfKey;
};

// A 64-bit hash of the bytes: far cheaper than decoding them, and two different
// contents share one by chance about once in 2^64.
size_t FingerprintOf(std::string_view bytes) { return std::hash<std::string_view>{}(bytes); }

uint64_t SizeOf(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? static_cast<uint64_t>(info.st_size) : 0;
}

}  // namespace

ProfileFile ProfileFile::Load(const std::string& path) { return *LoadIfChanged(path, std::nullopt); }

std::optional<ProfileFile> ProfileFile::LoadIfChanged(const std::string& path, std::optional<size_t> known) {
    std::string bytes;
    ProfileFile profile;
    switch (FileAccess::ReadRegular(path, bytes, kMaxFileBytes, FileAccess::Links::Follow)) {
    case FileAccess::ReadResult::Read: {
        const size_t fingerprint = FingerprintOf(bytes);
        if (fingerprint == known) return std::nullopt;
        return Decoded(bytes, fingerprint);
    }
    case FileAccess::ReadResult::TooLarge:
        profile.m_status = Status::TooLarge;
        profile.m_fileSize = SizeOf(path);
        return profile;
    case FileAccess::ReadResult::Missing:
    case FileAccess::ReadResult::NotRegular:
    case FileAccess::ReadResult::Failed:
        break;
    }
    profile.m_status = Status::Unreadable;
    return profile;
}

ProfileFile ProfileFile::Parse(std::string_view bytes) { return Decoded(bytes, FingerprintOf(bytes)); }

ProfileFile ProfileFile::Decoded(std::string_view bytes, size_t fingerprint) {
    const FileEncoding encoding = FileEncoding::Detect(bytes);
    ProfileFile profile;
    profile.m_text = encoding.Decode(bytes.substr(encoding.BomSize()));
    profile.m_fingerprint = fingerprint;
    return profile;
}

std::vector<std::u16string_view> ProfileFile::Read(std::span<const KeyName> keys) const {
    WantedKeys wanted(keys);
    size_t section = WantedKeys::kNone;
    TextLines::ForEach(std::u16string_view(m_text), [&](std::u16string_view text) {
        const ProfileLine line = ProfileLine::Parse(text);
        if (line.GetKind() == ProfileLine::Kind::Section)
            section = wanted.Open(line.Name());
        else if (line.GetKind() == ProfileLine::Kind::Key && section != WantedKeys::kNone)
            wanted.Offer(section, line.Name(), line.Value());
    });
    std::vector<std::u16string_view> values = wanted.Values();
    for (std::u16string_view& value : values) value = CutValue(value);
    return values;
}

std::u16string ProfileFile::ReadString(std::u16string_view section, std::u16string_view key) const {
    const KeyName name{section, key};
    return std::u16string(Read(std::span(&name, 1)).front());
}

std::u16string ProfileFile::ReadString(const std::string& path, std::u16string_view section,
                                       std::u16string_view key) {
    return Load(path).ReadString(section, key);
}

std::u16string_view ProfileFile::CutValue(std::u16string_view value) {
    // A text ends at a NUL, as every reader of the value would see it.
    value = value.substr(0, value.find(u'\0'));
    if (value.size() > kMaxValueLength) {
        value = value.substr(0, kMaxValueLength);
        // Never keep half of a surrogate pair.
        if (value.back() >= 0xD800 && value.back() <= 0xDBFF) value.remove_suffix(1);
    }
    return value;
}
