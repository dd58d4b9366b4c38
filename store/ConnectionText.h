#pragma once

#include <string>
#include <string_view>

// A PostgreSQL server's connection text as the user writes it: a libpq URI
// (postgresql://… or postgres://…) or libpq's keyword=value pairs
// ("host=/run/postgresql dbname=velmora user=station"). SOCI 4.0 reads the
// text it is given as keyword=value pairs before libpq sees it, drops the
// quotes it finds and ends a value at a space: what it is handed is made
// from libpq's own reading of the text, each value written so that it comes
// through SOCI as libpq's quoted value.
class ConnectionText {
public:
    static bool IsUri(std::string_view text);
    // True for text written as keyword=value pairs: no URI, and an "=" in it.
    static bool IsKeywordForm(std::string_view text);
    // Throws std::invalid_argument with the reason for text libpq does not
    // take, and for text that carries a secret in any of libpq's spellings
    // (user:password@, password, sslpassword; repeated, empty or not), whose
    // reason never repeats the text.
    static ConnectionText Parse(const std::string& text);

    // The text as the user wrote it, which holds no secret.
    const std::string& Given() const { return m_given; }
    // The keyword=value pairs to hand to SOCI.
    const std::string& ForSoci() const { return m_forSoci; }

private:
    ConnectionText(std::string given, std::string forSoci)
        : m_given(std::move(given)), m_forSoci(std::move(forSoci)) {}

    std::string m_given;
    std::string m_forSoci;
};
