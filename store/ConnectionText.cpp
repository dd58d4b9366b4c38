#include "store/ConnectionText.h"

#include <libpq-fe.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

constexpr std::string_view kUriPrefixes[] = {"postgresql://", "postgres://"};

// The keywords whose values are secrets.
constexpr std::string_view kSecretKeywords[] = {"password", "sslpassword"};
constexpr char kSecretRefusal[] =
    "--store: the connection text carries a password (user:password@, password= or sslpassword=), which is "
    "never taken there; put the server's password in ~/.pgpass or the file PGPASSFILE names";

using Options = std::unique_ptr<PQconninfoOption, decltype(&PQconninfoFree)>;

bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// libpq ends its messages with a line break.
std::string Trimmed(std::string message) {
    while (!message.empty() && IsSpace(message.back())) message.pop_back();
    return message;
}

bool IsSecret(std::string_view keyword) {
    return std::find(std::begin(kSecretKeywords), std::end(kSecretKeywords), keyword) !=
           std::end(kSecretKeywords);
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "%41" as "A", as libpq reads a URI's parameter names; a broken escape stays.
std::string PercentDecoded(std::string_view text) {
    std::string decoded;
    for (size_t at = 0; at < text.size(); ++at) {
        if (text[at] == '%' && at + 2 < text.size() && HexDigit(text[at + 1]) >= 0 &&
            HexDigit(text[at + 2]) >= 0) {
            decoded += static_cast<char>(HexDigit(text[at + 1]) * 16 + HexDigit(text[at + 2]));
            at += 2;
        } else {
            decoded += text[at];
        }
    }
    return decoded;
}

// libpq reads "user:password@" up to the first "@" or "/" after the scheme: a
// ":" there gives a password, an empty one too.
bool HasUserPassword(std::string_view uri) {
    const size_t start = uri.find("://") + 3;
    const size_t end = uri.find_first_of("@/", start);
    return end != std::string_view::npos && uri[end] == '@' &&
           uri.substr(start, end - start).find(':') != std::string_view::npos;
}

// The names of a URI's parameters "?name=value&…", every one, as libpq reads them.
std::vector<std::string> UriParameterNames(std::string_view uri) {
    std::vector<std::string> names;
    const size_t query = uri.find('?');
    if (query == std::string_view::npos) return names;
    for (size_t start = query + 1; start <= uri.size();) {
        const size_t end = std::min(uri.find('&', start), uri.size());
        const std::string_view parameter = uri.substr(start, end - start);
        names.push_back(PercentDecoded(parameter.substr(0, parameter.find('='))));
        start = end + 1;
    }
    return names;
}

// Skips a value of keyword=value pairs as libpq does: 'quoted', or up to a
// space, a backslash taking the character after it as it is.
size_t ValueEnd(std::string_view text, size_t at) {
    const bool quoted = at < text.size() && text[at] == '\'';
    for (at += quoted ? 1 : 0; at < text.size(); ++at) {
        if (text[at] == '\\') {
            ++at;
        } else if (quoted ? text[at] == '\'' : IsSpace(text[at])) {
            return at + 1;
        }
    }
    return text.size();
}

// The keywords of keyword=value pairs, every one, as libpq reads them.
std::vector<std::string> Keywords(std::string_view text) {
    std::vector<std::string> keywords;
    const auto skipSpaces = [&](size_t at) {
        while (at < text.size() && IsSpace(text[at])) ++at;
        return at;
    };
    for (size_t at = skipSpaces(0); at < text.size(); at = skipSpaces(at)) {
        const size_t start = at;
        while (at < text.size() && text[at] != '=' && !IsSpace(text[at])) ++at;
        keywords.emplace_back(text.substr(start, at - start));
        at = skipSpaces(at);
        if (at < text.size() && text[at] == '=') at = ValueEnd(text, skipSpaces(at + 1));
    }
    return keywords;
}

// Looked for in the text itself before libpq reads it: libpq keeps only the
// last of repeated keywords, and some of its messages repeat the text.
bool NamesSecret(std::string_view text) {
    if (ConnectionText::IsUri(text)) {
        const std::vector<std::string> names = UriParameterNames(text);
        return HasUserPassword(text) || std::any_of(names.begin(), names.end(), IsSecret);
    }
    const std::vector<std::string> keywords = Keywords(text);
    return std::any_of(keywords.begin(), keywords.end(), IsSecret);
}

// A value as libpq's keyword=value syntax reads it back whole, written so
// that SOCI passes it on unchanged. SOCI takes what stands between double
// quotes as it is, so libpq's quoted value 'it\'s' goes between them. A value
// holding a double quote is written unquoted, each special character after a
// backslash; SOCI ends such a value at a space, so it may hold none.
std::string SociValue(const std::string& value) {
    const bool hasDoubleQuote = value.find('"') != std::string::npos;
    if (hasDoubleQuote && std::any_of(value.begin(), value.end(), IsSpace)) {
        throw std::invalid_argument(
            "--store: a value holding both a double quote and a space cannot be passed to the database "
            "library");
    }
    std::string written = hasDoubleQuote ? "" : "\"'";
    for (const char c : value) {
        if (c == '\\' || c == '\'' || c == '"') written += '\\';
        written += c;
    }
    return hasDoubleQuote ? written : written + "'\"";
}

}  // namespace

bool ConnectionText::IsUri(std::string_view text) {
    return std::any_of(std::begin(kUriPrefixes), std::end(kUriPrefixes),
                       [&](std::string_view prefix) { return text.starts_with(prefix); });
}

bool ConnectionText::IsKeywordForm(std::string_view text) {
    return text.find("://") == std::string_view::npos && text.find('=') != std::string_view::npos;
}

ConnectionText ConnectionText::Parse(const std::string& text) {
    if (NamesSecret(text)) throw std::invalid_argument(kSecretRefusal);
    char* error = nullptr;
    const Options options(PQconninfoParse(text.c_str(), &error), &PQconninfoFree);
    if (!options) {
        const std::string reason = error ? Trimmed(error) : "out of memory";
        PQfreemem(error);
        throw std::invalid_argument("--store: libpq does not take the connection text: " + reason);
    }
    std::string forSoci;
    for (const PQconninfoOption* option = options.get(); option->keyword; ++option) {
        if (!option->val) continue;
        if (IsSecret(option->keyword)) throw std::invalid_argument(kSecretRefusal);
        forSoci += (forSoci.empty() ? "" : " ") + std::string(option->keyword) + "=" + SociValue(option->val);
    }
    return ConnectionText(text, forSoci);
}
