#pragma once

#include <string>

// Where the store is, as --store gives it: "sqlite:PATH" (the default is
// $XDG_STATE_HOME/velmora/station.db, else ~/.local/state/velmora/station.db),
// or a PostgreSQL server as libpq names one: a URI "postgresql://…" or
// keyword=value pairs "host=… dbname=…" (see ConnectionText). The connection
// text never carries a password: libpq takes it from ~/.pgpass or PGPASSFILE.
class StoreLocation {
public:
    enum class Kind { Sqlite, Postgresql };

    static std::string DefaultSqlitePath();
    // Throws std::invalid_argument with the reason for text it does not take;
    // empty text is the default.
    static StoreLocation Parse(const std::string& text);

    Kind GetKind() const { return m_kind; }
    // The SQLite file's path, or the connection text to hand to SOCI.
    const std::string& Target() const { return m_target; }
    // As the user writes it: "sqlite:PATH" or the connection text.
    const std::string& Describe() const { return m_described; }

    // For SQLite: creates the missing folders (0700) and checks that the
    // folder is the user's own and writable by nobody else, and that the file,
    // when there, is a regular file of the user's that nobody else can write;
    // so are the write-ahead log and its index (-wal, -shm) when there. Makes
    // the three private (0600). Throws std::runtime_error with the reason.
    void CheckSqliteFile() const;

private:
    StoreLocation(Kind kind, std::string target, std::string described)
        : m_kind(kind), m_target(std::move(target)), m_described(std::move(described)) {}
    static StoreLocation Sqlite(const std::string& path);

    Kind m_kind;
    std::string m_target;
    std::string m_described;
};
