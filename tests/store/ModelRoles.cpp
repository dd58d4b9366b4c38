/*
 * Implements the store model's processes. Stations claim roster rows and record each unit, a
 * releaser frees claims whose recorder lacks the row's numbers, a merger re-imports the roster,
 * and one process runs forbidden SQL straight against the database. Each process opens its own
 * Store on the shared location, reports what it finds wrong through ModelWorld::Fault, and then
 * returns false. Pauses derives every random choice and pause length from the model seed and the
 * process number, so one seed gives each process the same choices on every run. UnitRecord and
 * ReleaseRecord build the JSON records these processes add.
 */
#include "tests/store/ModelRoles.h"

#include <soci/postgresql/soci-postgresql.h>
#include <soci/soci.h>
#include <soci/sqlite3/soci-sqlite3.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <random>
#include <set>
#include <thread>

#include "store/ClaimIds.h"
#include "store/Store.h"
#include "store/UtcStamp.h"

namespace {

// Each process's random numbers: the model's seed and the process's own number.
constexpr unsigned kSeedStride = 1000003;
// Fixed process numbers for the three roles that are not stations, giving each its own random
// stream beside the stations' serials.
constexpr int kReleaserNumber = 100001;
constexpr int kMergerNumber = 100002;
constexpr int kAttackerNumber = 100003;
// How often a station tries to take a row before it takes the roster as used up.
constexpr int kClaimTries = 20;
// One unit in this many never takes its numbers: its record frees the row.
constexpr unsigned kFailingUnitOdds = 6;
// A merge waits this many pauses before the next.
constexpr int kMergePauses = 6;
// The operator named in every record the model adds.
constexpr char kOperator[] = "model";
// How long the attacker's SQLite connection waits for a writer.
constexpr char kSqliteWait[] = " timeout=60";

// Seeded with seed * kSeedStride + number. For example, seed 2 and station 5 give 2000011, so
// processes of one model get different streams as long as their numbers stay below the stride.
class Pauses {
public:
    Pauses(unsigned seed, int number, int longestMs)
        : m_random(seed * kSeedStride + static_cast<unsigned>(number)), m_longestMs(longestMs) {}
    void Pause() {
        // Sleeps from 0 ms up to longestMs inclusive, because Below(longest + 1) yields 0 to
        // longest; with 50 the pause lasts 0 to 50 ms.
        std::this_thread::sleep_for(std::chrono::milliseconds(Below(static_cast<unsigned>(m_longestMs) + 1)));
    }
    // A bound of 0 answers 0 instead of taking a remainder by zero; otherwise the value lies below
    // the bound, so Below(2) is 0 or 1.
    unsigned Below(size_t bound) { return bound == 0 ? 0 : static_cast<unsigned>(m_random() % bound); }

private:
    std::mt19937 m_random;
    int m_longestMs;
};

// A row to take: the next free one, or one of the free rows by the numbers read.
std::optional<RosterEntry> TakeRow(Store& store, const Store::Claimant& claimant, Pauses& pauses,
                                   const ModelWorld& world) {
    // Half the time it takes whichever row the store hands out next; otherwise it picks at random
    // among the rows read as free.
    if (pauses.Below(2) == 0) return store.ClaimNext(claimant);
    std::vector<RosterEntry> free;
    for (RosterEntry& row : store.Rows()) {
        if (row.state == RowState::Free) free.push_back(std::move(row));
    }
    // If no free row was read, nothing is taken on this try, and the caller pauses before trying
    // again.
    if (free.empty()) return std::nullopt;
    const RosterEntry& read = free[pauses.Below(free.size())];
    // The row read may have been taken since the read. Claim may then answer no row, and the
    // caller tries again; a claim that does succeed must return the row it named.
    auto taken = store.Claim(read.deviceNumber, read.officerNumber, claimant);
    if (taken && ModelWorld::Numbers(*taken) != ModelWorld::Numbers(read)) {
        world.Fault(claimant.station, "a claim of " + ModelWorld::Numbers(read) + " took a row numbered " +
                                          ModelWorld::Numbers(*taken));
    }
    return taken;
}

// One unit through a station; false when the store broke its promise.
bool OneUnit(Store& store, const ModelWorld& world, Pauses& pauses, const std::string& station,
             const std::string& recorder, bool& rowsLeft) {
    world.Connect(recorder);
    const Store::Claimant claimant{station, kOperator, ModelWorld::FactoryNumbers(recorder)};
    std::optional<RosterEntry> row;
    // At most kClaimTries attempts, with a pause after each one that fails; twenty failures in a
    // row count as a used-up roster.
    for (int tries = 0; !row && tries < kClaimTries; ++tries) {
        row = TakeRow(store, claimant, pauses, world);
        if (!row) pauses.Pause();
    }
    if (!row) {
        // Ends the station's loop without a fault, since a used-up roster breaks no promise.
        rowsLeft = false;
        return true;
    }
    // A claim must come back in the Claimed state, for this unit, and with a token; anything else
    // means the store answered for someone else's row.
    if (row->state != RowState::Claimed || row->unit != claimant.unit || row->claimToken.empty()) {
        world.Fault(station,
                    recorder + ": the claim of " + row->deviceNumber + " answered a row not its own");
        return false;
    }
    pauses.Pause();
    // Below(6) is 0 one time in six, so about one unit in six skips writing and its record
    // releases the row.
    const bool takesNumbers = pauses.Below(kFailingUnitOdds) != 0;
    try {
        Store::RowEnd end = Store::RowEnd::Release;
        if (takesNumbers) {
            world.Write(recorder, ModelWorld::Numbers(*row));
            pauses.Pause();
            // The row is marked stored only if the numbers read back match the numbers written.
            if (world.Read(recorder) != ModelWorld::Numbers(*row)) {
                world.Fault(station, recorder + ": read back other numbers than written");
                return false;
            }
            store.MarkStored(*row);
            pauses.Pause();
            // Of the units that stored their numbers, half end the row Stored and half end it
            // Verified.
            end = pauses.Below(2) == 0 ? Store::RowEnd::Stored : Store::RowEnd::Verified;
        }
        // The claim token ties the record to this station's claim; a claim that is no longer held
        // throws ClaimLost.
        store.AddRecord(ModelRoles::UnitRecord(*row, station, recorder, end), end, row->claimToken);
    } catch (const Store::ClaimLost&) {
        world.Fault(station, recorder + ": the claim on " + row->deviceNumber + " was lost while " + station +
                                 " lived");
        return false;
    }
    return true;
}

struct Forbidden {
    const char* name;
    const char* sql;  // {device} and {token} name a taken row, {free} a free one, {other} a new token
};

// Each names the row as read, so that one that runs and changes a row broke a rule.
const Forbidden kForbidden[] = {
    {"FreesATakenRow",
     "UPDATE roster_rows SET state = 'free', unit = NULL, changed_at = NULL, station = NULL, operator = NULL, "
     "claim_token = NULL, holder = NULL WHERE device_number = '{device}' AND claim_token = '{token}'"},
    {"RenumbersATakenRow",
     "UPDATE roster_rows SET officer_number = officer_number || 'X' WHERE device_number = '{device}' AND "
     "claim_token = '{token}'"},
    {"HandsAClaimToAnotherToken",
     "UPDATE roster_rows SET claim_token = '{other}' WHERE device_number = '{device}' AND claim_token = "
     "'{token}'"},
    {"HandsAClaimToAnotherHolder",
     "UPDATE roster_rows SET holder = '1' WHERE device_number = '{device}' AND claim_token = '{token}'"},
    {"DeletesATakenRow",
     "DELETE FROM roster_rows WHERE device_number = '{device}' AND claim_token = '{token}'"},
    {"MarksAFreeRowStored",
     "UPDATE roster_rows SET state = 'stored' WHERE device_number = '{free}' AND state = 'free'"},
    {"ClaimsAFreeRowWithoutAHolder",
     "UPDATE roster_rows SET state = 'claimed', unit = 'u', changed_at = 't', station = 'attacker', "
     "operator = 'o', claim_token = '{other}' WHERE device_number = '{free}' AND state = 'free'"},
    {"ChangesARecord", "UPDATE records SET outcome = 'CHANGED'"},
    {"DeletesARecord", "DELETE FROM records"},
};

// Replaces every occurrence of each placeholder, so "'{device}'" with VR1 becomes "'VR1'". The
// search resumes after the inserted value, so a value containing its own placeholder is not
// replaced again.
std::string Filled(std::string sql, const std::map<std::string, std::string>& values) {
    for (const auto& [name, value] : values) {
        for (size_t at = sql.find(name); at != std::string::npos; at = sql.find(name, at + value.size()))
            sql.replace(at, name.size(), value);
    }
    return sql;
}

// Rows the statement changed; -1 when it was refused.
long long Attempt(soci::session& session, const std::string& sql) {
    try {
        soci::statement statement = (session.prepare << sql);
        // execute(true) runs the statement at once; get_affected_rows then gives the number of
        // rows it changed, which is 0 when the WHERE clause matched none.
        statement.execute(true);
        return statement.get_affected_rows();
    } catch (const soci::soci_error&) {
        // Any soci_error counts as refused; the caller treats -1 the same as no change.
        return -1;
    }
}

std::multiset<std::string> RecordTexts(Store& store) {
    std::multiset<std::string> texts;
    // Stores each record as its JSON dump in a multiset, so equal records count separately and
    // sorted comparisons with std::includes work.
    for (const Store::Record& record : store.Records("", "9999")) texts.insert(record.record.dump());
    return texts;
}

}  // namespace

nlohmann::json ModelRoles::UnitRecord(const RosterEntry& row, const std::string& station,
                                      const std::string& recorder, Store::RowEnd end) {
    // Release means the numbers never reached the recorder, so the record says FAILED and the row
    // end is "free".
    const bool freed = end == Store::RowEnd::Release;
    return {{"time", UtcStamp::Now()},
            {"station", station},
            {"operator", kOperator},
            {"device_number", row.deviceNumber},
            {"officer_number", row.officerNumber},
            {"verdict", freed ? "FAILED" : "OK"},
            {kRecorderField, recorder},
            {kTokenField, row.claimToken},
            {kEndField, freed                          ? "free"
                        : end == Store::RowEnd::Stored ? "stored"
                                                       : "verified"},
            {"roster", {{"device_number", row.deviceNumber}}}};
}

// Recorded under kReleaser, with the row end "free" and the recorder derived from the row's unit.
nlohmann::json ModelRoles::ReleaseRecord(const RosterEntry& row) {
    return {{"time", UtcStamp::Now()},
            {"event", "release"},
            {"station", kReleaser},
            {"operator", kOperator},
            {"device_number", row.deviceNumber},
            {"officer_number", row.officerNumber},
            {kRecorderField, ModelWorld::RecorderOf(row.unit)},
            {kTokenField, row.claimToken},
            {kEndField, "free"},
            {"roster", {{"device_number", row.deviceNumber}}}};
}

bool ModelRoles::Station(const Context& context, int serial, int units) {
    // A station's serial serves as its process number, so each station draws from its own stream.
    Pauses pauses(context.seed, serial, context.pauseMs);
    Store store(context.location);
    const std::string station = ModelWorld::StationName(serial);
    bool rowsLeft = true;
    // Stops after `units` units, when OneUnit finds no row left, or at the first fault.
    for (int unit = 0; unit < units && rowsLeft; ++unit) {
        if (!OneUnit(store, *context.world, pauses, station, ModelWorld::RecorderId(serial, unit), rowsLeft))
            return false;
        pauses.Pause();
    }
    return true;
}

bool ModelRoles::Releaser(const Context& context) {
    Pauses pauses(context.seed, kReleaserNumber, context.pauseMs);
    Store store(context.location);
    bool sound = true;
    // Sweeps all rows again after each pause until the world says stop.
    while (!context.world->Stopped()) {
        for (const RosterEntry& row : store.Rows()) {
            const std::string recorder = ModelWorld::RecorderOf(row.unit);
            // As the operator is told: a unit that carries the row's numbers keeps its row.
            if (row.state != RowState::Claimed || context.world->Read(recorder) == ModelWorld::Numbers(row))
                continue;
            // Only an answer of Released continues; for any other answer the row is left as it is.
            if (store.ReleaseClaim(row, ReleaseRecord(row)) != Store::Release::Released) continue;
            // The store granting a release for a station that is still alive is exactly the fault
            // this role watches for.
            if (!context.world->Killed(row.station)) {
                context.world->Fault(kReleaser, "released the claim of " + row.station + " on " +
                                                    row.deviceNumber + " while it lived");
                sound = false;
            }
            // Its station may have written the numbers after the look: the operator resets the unit.
            if (!recorder.empty()) context.world->Write(recorder, row.unit);
        }
        pauses.Pause();
    }
    return sound;
}

bool ModelRoles::Merger(const Context& context, int rounds, int newRows) {
    Pauses pauses(context.seed, kMergerNumber, context.pauseMs);
    Store store(context.location);
    for (int round = 0; round < rounds; ++round) {
        // Six pauses between merges, so stations get to run between rounds.
        for (int pause = 0; pause < kMergePauses; ++pause) pauses.Pause();
        std::vector<RosterEntry> merged;
        for (const RosterEntry& row : store.Rows()) {
            // Below(3) is 0 one time in three, so about a third of the free rows get a new officer
            // number of the form "M<round>-<device>", for example "M0-VR12".
            if (row.state != RowState::Free || pauses.Below(3) != 0) continue;
            RosterEntry renumbered = row;
            renumbered.officerNumber = "M" + std::to_string(round) + "-" + row.deviceNumber;
            merged.push_back(renumbered);
        }
        for (int added = 0; added < newRows; ++added) {
            RosterEntry& row = merged.emplace_back();
            row.deviceNumber = "VN" + std::to_string(round) + "-" + std::to_string(added);
            row.officerNumber = "N" + std::to_string(round) + "-" + std::to_string(added);
            row.source = "merged.csv";
            row.line = added + 2;
        }
        const Store::ImportCounts counts = store.ImportRoster(merged);
        // Every new row must be counted as added; free rows that were only renumbered must not add
        // to that count.
        if (counts.added != static_cast<size_t>(newRows)) {
            context.world->Fault("merger", "round " + std::to_string(round) + " added " +
                                               std::to_string(counts.added) + " rows of " +
                                               std::to_string(newRows));
            return false;
        }
    }
    return true;
}

bool ModelRoles::Attacker(const Context& context) {
    Pauses pauses(context.seed, kAttackerNumber, context.pauseMs);
    Store reader(context.location);
    // On SQLite the direct session opens the same database file with the wait in kSqliteWait; on
    // PostgreSQL it uses the location's connection target.
    const bool sqlite = context.location.GetKind() == StoreLocation::Kind::Sqlite;
    soci::session session(sqlite ? *soci::factory_sqlite3() : *soci::factory_postgresql(),
                          sqlite ? "db=" + context.location.Target() + kSqliteWait
                                 : context.location.Target());
    // The records present at the start are the baseline that must never lose or change an entry.
    std::multiset<std::string> seen = RecordTexts(reader);
    bool sound = true;
    int tried = 0;
    while (!context.world->Stopped()) {
        std::vector<RosterEntry> taken;
        std::vector<RosterEntry> free;
        for (RosterEntry& row : reader.Rows()) (row.state == RowState::Free ? free : taken).push_back(row);
        // A statement is tried only when there is both a taken row and a free row to name in it.
        if (!taken.empty() && !free.empty()) {
            const RosterEntry& victim = taken[pauses.Below(taken.size())];
            // The taken row, the statement and the free row are all drawn afresh on each pass.
            const Forbidden& statement = kForbidden[pauses.Below(std::size(kForbidden))];
            const std::string sql =
                Filled(statement.sql, {{"{device}", victim.deviceNumber},
                                       {"{token}", victim.claimToken},
                                       {"{free}", free[pauses.Below(free.size())].deviceNumber},
                                       {"{other}", ClaimIds::NewToken()}});
            ++tried;
            // Any positive row count means the statement got through; -1 or 0 both pass.
            if (const long long changed = Attempt(session, sql); changed > 0) {
                context.world->Fault("attacker", std::string(statement.name) + " changed " +
                                                     std::to_string(changed) + " rows (" +
                                                     victim.deviceNumber + " " +
                                                     std::string(RowStates::Name(victim.state)) + ")");
                sound = false;
            }
        }
        const std::multiset<std::string> now = RecordTexts(reader);
        // Checks that every earlier record text still appears at least as often as before; new
        // records are allowed.
        if (!std::includes(now.begin(), now.end(), seen.begin(), seen.end())) {
            context.world->Fault("attacker", "a record seen before changed or went");
            sound = false;
        }
        // The baseline grows with each look, so records added later are held to the same rule.
        seen = now;
        pauses.Pause();
    }
    // A run that never tried a statement proves nothing, so it fails.
    if (tried == 0) {
        context.world->Fault("attacker", "found no taken row to try a statement on");
        return false;
    }
    return sound;
}
