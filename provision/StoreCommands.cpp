/*
 * Implements the store subcommands on top of Store. Open turns the --store text into a Store, and
 * Init creates or upgrades the tables and may grant a role. Merge and Import turn roster rows into
 * RosterEntry values and import them, and List prints every row as an aligned table or a JSON
 * array. Every database exception is rethrown as an InputError whose text DatabaseMessage::OneLine
 * has flattened to one line. Store and roster text that reaches the output passes through
 * terminaltext::Escaped first.
 */
#include "provision/StoreCommands.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <ostream>
#include <stdexcept>

#include "provision/InputError.h"
#include "provision/Roster.h"
#include "provision/TerminalText.h"
#include "store/DatabaseMessage.h"
#include "store/RecordJson.h"
#include "store/StoreSchema.h"

namespace {

// The text columns of roster list, in order: heading and the row's value.
struct Column {
    // Printed as is in the table's heading row and used for the column's minimum width.
    const char* heading;
    // A captureless lambda, so it converts to this plain function pointer.
    std::string (*value)(const RosterEntry& row);
};

// This order fixes both the column order and the widths of the table; RowJson does not use it.
const Column kColumns[] = {
    {"device", [](const RosterEntry& row) { return row.deviceNumber; }},
    {"officer", [](const RosterEntry& row) { return row.officerNumber; }},
    {"state", [](const RosterEntry& row) { return std::string(RowStates::Name(row.state)); }},
    {"unit", [](const RosterEntry& row) { return row.unit; }},
    {"since", [](const RosterEntry& row) { return row.changedAt; }},
    {"station", [](const RosterEntry& row) { return row.station; }},
    {"operator", [](const RosterEntry& row) { return row.operatorName; }},
};

// Extra roster columns go into one nested "columns" object. Empty unit, since, station and
// operator become JSON null, while the device and officer numbers and the source stay strings even
// when empty.
nlohmann::json RowJson(const RosterEntry& row) {
    nlohmann::json columns = nlohmann::json::object();
    for (const auto& [name, text] : row.extra) columns[name] = text;
    const auto orNull = [](const std::string& text) {
        return text.empty() ? nlohmann::json(nullptr) : nlohmann::json(text);
    };
    return {{"device_number", row.deviceNumber},
            {"officer_number", row.officerNumber},
            {"state", RowStates::Name(row.state)},
            {"unit", orNull(row.unit)},
            {"since", orNull(row.changedAt)},
            {"station", orNull(row.station)},
            {"operator", orNull(row.operatorName)},
            {"source", row.source},
            {"line", row.line},
            {"columns", columns}};
}

}  // namespace

// Any std::exception, whether from parsing the option or from opening the store, becomes an
// InputError.
std::unique_ptr<Store> StoreCommands::Open(const std::string& option) {
    try {
        return std::make_unique<Store>(StoreLocation::Parse(option));
    } catch (const std::exception& error) {
        throw InputError("the store cannot be used: " + DatabaseMessage::OneLine(error.what()));
    }
}

ExitStatus StoreCommands::Init(const std::string& option, const std::string& stationRole, std::ostream& out) {
    const auto store = Open(option);
    int found = 0;
    try {
        // Init returns the schema version it found before upgrading. Equal to
        // StoreSchema::kVersion means nothing was changed; otherwise, for example, a found 1 with
        // a current 2 prints "version 1 -> 2".
        found = store->Init();
        // Inside the same try, so a failed grant is also an InputError, even though the tables are
        // already made ready by then.
        if (!stationRole.empty()) store->GrantStation(stationRole);
    } catch (const std::exception& error) {
        throw InputError("the store cannot be made ready: " + DatabaseMessage::OneLine(error.what()));
    }
    const std::string where = store->Location().Describe();
    if (found == StoreSchema::kVersion) {
        out << "The store " << terminaltext::Escaped(where) << " is ready (version " << found << ").\n";
    } else {
        out << "The store " << terminaltext::Escaped(where) << " is made ready: version " << found << " -> "
            << StoreSchema::kVersion << ".\n";
    }
    if (!stationRole.empty()) out << "The role " << stationRole << " may claim rows and add records.\n";
    return ExitStatus::Done;
}

Store::ImportCounts StoreCommands::Merge(Store& store, const Roster& roster) {
    std::vector<RosterEntry> rows;
    for (const Roster::Row& row : roster.Rows()) {
        RosterEntry& entry = rows.emplace_back();
        entry.deviceNumber = row.deviceNumber;
        entry.officerNumber = row.officerNumber;
        // Each entry keeps the roster's path and the row's line, so the store records where every
        // row came from.
        entry.source = roster.Path();
        entry.line = static_cast<long long>(row.line);
        entry.extra = row.extras;
    }
    try {
        return store.ImportRoster(rows);
    } catch (const std::exception& error) {
        throw InputError("the roster was not merged into the store: " +
                         DatabaseMessage::OneLine(error.what()));
    }
}

void StoreCommands::Import(Store& store, const Roster& roster, std::ostream& out) {
    const Store::ImportCounts counts = Merge(store, roster);
    // Only the added count switches between "row" and "rows"; for example, 1 prints "1 row added".
    out << "Roster " << terminaltext::Escaped(roster.Path()) << ": " << counts.added
        << (counts.added == 1 ? " row" : " rows") << " added, " << counts.updated << " updated, "
        << counts.kept << " already given out kept as they are.\n";
}

void StoreCommands::List(Store& store, bool json, std::ostream& out) {
    const std::vector<RosterEntry> rows = store.Rows();
    // JSON output is always an array, "[]" when the store has no rows, dumped with an indent of 2.
    if (json) {
        nlohmann::json list = nlohmann::json::array();
        for (const RosterEntry& row : rows) list.push_back(RowJson(row));
        out << recordjson::Dump(list, 2) << '\n';
        return;
    }
    if (rows.empty()) {
        out << "The store " << terminaltext::Escaped(store.Location().Describe())
            << " has no roster rows yet; load a roster with: velmora-provision roster import FILE\n";
        return;
    }
    std::vector<size_t> widths;
    // Each width is the longest of the heading and that column's escaped values, counted in
    // characters by Columns. For example, heading "state" (5) with a value "claimed" (7) gives 7.
    for (const Column& column : kColumns) {
        size_t width = std::string(column.heading).size();
        for (const RosterEntry& row : rows)
            width = std::max(width, terminaltext::Columns(terminaltext::Escaped(column.value(row))));
        widths.push_back(width);
    }
    const auto line = [&](auto cell) {
        std::string text;
        for (size_t index = 0; index < std::size(kColumns); ++index) {
            const std::string value = cell(kColumns[index]);
            // Every cell but the last is padded to its column's width plus two spaces, so lines
            // carry no trailing blanks. For example, width 7 and value "new" give 6 spaces after
            // it.
            text += value + (index + 1 < std::size(kColumns)
                                 ? std::string(widths[index] - terminaltext::Columns(value) + 2, ' ')
                                 : "");
        }
        out << text << '\n';
    };
    // Headings are fixed literals, so they are not escaped.
    line([](const Column& column) { return std::string(column.heading); });
    for (const RosterEntry& row : rows)
        line([&](const Column& column) { return terminaltext::Escaped(column.value(row)); });
}
