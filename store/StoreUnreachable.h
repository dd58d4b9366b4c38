#pragma once

#include <stdexcept>
#include <string>

// The database server cannot be reached: it is not there, refused or dropped
// the connection, or did not let the role in. Tells a connection fault apart
// from a store that answers but is not ready.
class StoreUnreachable : public std::runtime_error {
public:
    // reason: the database library's message; on one line in what().
    explicit StoreUnreachable(const std::string& reason);
};
