#include "store/ConnectionText.h"

#include <libpq-fe.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace {

constexpr std::string_view kUriPrefixes[] = {"postgresql://", "postgres://"};

using Options = std::unique_ptr<PQconninfoOption, decltype(&PQconninfoFree)>;

bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// libpq ends its messages with a line break.
std::string Trimmed(std::string message) {
    while (!message.empty() && IsSpace(message.back())) message.pop_back();
    return message;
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
        if (std::strcmp(option->keyword, "password") == 0 && option->val[0]) {
            throw std::invalid_argument(
                "--store: the connection text carries a password, which is never taken there; put it in "
                "~/.pgpass or the file PGPASSFILE names");
        }
        forSoci += (forSoci.empty() ? "" : " ") + std::string(option->keyword) + "=" + SociValue(option->val);
    }
    return ConnectionText(text, forSoci);
}
