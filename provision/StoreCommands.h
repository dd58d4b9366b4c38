#pragma once

#include <iosfwd>
#include <memory>
#include <string>

#include "provision/ExitStatus.h"
#include "store/Store.h"

class Roster;

// The store as velmora-provision uses it: opened from --store, the roster
// merged into it, and the subcommands store init, roster import and roster list.
class StoreCommands {
public:
    // The store --store names (empty: the default SQLite file). A store that
    // cannot be opened or used is an InputError, before any recorder call.
    static std::unique_ptr<Store> Open(const std::string& option);
    // Creates or upgrades the store's tables, and grants a station's role
    // what it needs when one is named; says what it did.
    static ExitStatus Init(const std::string& option, const std::string& stationRole, std::ostream& out);
    // Merges the roster into the store; a row that does not fit is an InputError.
    static Store::ImportCounts Merge(Store& store, const Roster& roster);
    // Merges it and says how many rows it added, updated and kept.
    static void Import(Store& store, const Roster& roster, std::ostream& out);
    // Every row with its state and claim: a table, or one JSON array.
    static void List(Store& store, bool json, std::ostream& out);
};
