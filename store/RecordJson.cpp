#include "store/RecordJson.h"

namespace recordjson {

namespace {

// A byte b stands as the character kEscapeBase + b; only bytes from 0x80 on
// are ever escaped, as every smaller one is a character of its own.
constexpr char32_t kEscapeBase = 0xEF00;
constexpr char32_t kFirstEscape = kEscapeBase + 0x80;
constexpr char32_t kLastEscape = kEscapeBase + 0xFF;

bool IsEscape(char32_t codePoint) { return codePoint >= kFirstEscape && codePoint <= kLastEscape; }

// The length of the UTF-8 character at the start of bytes, with its code
// point; 0 when none starts there (a stray byte, an overlong form, a surrogate).
size_t CharacterAt(std::string_view bytes, char32_t& codePoint) {
    const auto lead = static_cast<unsigned char>(bytes[0]);
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    }
    size_t length = 0;
    char32_t smallest = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        smallest = 0x80;
        codePoint = lead & 0x1FU;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        smallest = 0x800;
        codePoint = lead & 0x0FU;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        smallest = 0x10000;
        codePoint = lead & 0x07U;
    } else {
        return 0;
    }
    if (bytes.size() < length) return 0;
    for (size_t next = 1; next < length; ++next) {
        const auto byte = static_cast<unsigned char>(bytes[next]);
        if ((byte & 0xC0U) != 0x80U) return 0;
        codePoint = (codePoint << 6) | (byte & 0x3FU);
    }
    const bool surrogate = codePoint >= 0xD800 && codePoint <= 0xDFFF;
    return codePoint < smallest || codePoint > 0x10FFFF || surrogate ? 0 : length;
}

// The escape of a byte from 0x80 on: a three-byte UTF-8 character.
void AppendEscape(std::string& out, unsigned char byte) {
    const char32_t codePoint = kEscapeBase + byte;
    out += static_cast<char>(0xE0U | (codePoint >> 12));
    out += static_cast<char>(0x80U | ((codePoint >> 6) & 0x3FU));
    out += static_cast<char>(0x80U | (codePoint & 0x3FU));
}

template <typename Json>
Json WithTexts(const Json& value, std::string (*text)(std::string_view)) {
    if (value.is_string()) return text(value.template get_ref<const std::string&>());
    if (value.is_array()) {
        Json out = Json::array();
        for (const Json& element : value) out.push_back(WithTexts(element, text));
        return out;
    }
    if (value.is_object()) {
        Json out = Json::object();
        for (const auto& member : value.items()) out[text(member.key())] = WithTexts(member.value(), text);
        return out;
    }
    return value;
}

template <typename Json>
std::string DumpEscaped(const Json& value, int indent) {
    return WithTexts(value, &Escaped).dump(indent);
}

template <typename Json>
Json ParseOriginal(std::string_view text) {
    const Json value = Json::parse(text, nullptr, false);
    return value.is_discarded() ? value : WithTexts(value, &Original);
}

}  // namespace

std::string Escaped(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (size_t at = 0; at < bytes.size();) {
        char32_t codePoint = 0;
        const size_t length = CharacterAt(bytes.substr(at), codePoint);
        if (length > 0 && !IsEscape(codePoint)) {
            out.append(bytes, at, length);
            at += length;
            continue;
        }
        // A stray byte, or each byte of a character that reads as an escape.
        const size_t end = at + (length > 0 ? length : 1);
        for (; at < end; ++at) AppendEscape(out, static_cast<unsigned char>(bytes[at]));
    }
    return out;
}

std::string Original(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        char32_t codePoint = 0;
        const size_t length = CharacterAt(text.substr(at), codePoint);
        if (length > 0 && IsEscape(codePoint)) {
            out += static_cast<char>(codePoint - kEscapeBase);
        } else {
            out.append(text, at, length > 0 ? length : 1);
        }
        at += length > 0 ? length : 1;
    }
    return out;
}

std::string Dump(const nlohmann::json& value, int indent) { return DumpEscaped(value, indent); }

std::string Dump(const nlohmann::ordered_json& value, int indent) { return DumpEscaped(value, indent); }

nlohmann::json Parse(std::string_view text) { return ParseOriginal<nlohmann::json>(text); }

nlohmann::ordered_json ParseOrdered(std::string_view text) {
    return ParseOriginal<nlohmann::ordered_json>(text);
}

}  // namespace recordjson
