#pragma once

#include <string>
#include <string_view>

// The store the operator chooses: the embedded one, or a PostgreSQL server by
// its connection URI, whose password only ~/.pgpass or PGPASSFILE gives.
class StoreChoice {
public:
    static constexpr char kUriHint[] =
        "Store: enter the server's connection URI, postgresql://host/database?user=role (its password goes in "
        "~/.pgpass or the file PGPASSFILE names).";

    static bool IsServerUri(std::string_view text);
    // A store's fault in the window's words: the command line's option is not named.
    static std::string Reason(std::string_view message);
};
