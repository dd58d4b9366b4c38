#pragma once

#include <map>
#include <string>
#include <vector>

#include "store/Store.h"
#include "tests/store/ModelWorld.h"

// A model of a shift on one store: stations in processes of their own taking
// rows to recorders, some killed midway by the driver and replaced, a
// releaser, a merger and a plain-SQL attacker at the same time, their choices
// drawn from one seed. Afterwards it checks what the store promises: no two
// recorders carry the same numbers; a recorder with a record carries what the
// record says and its row is marked by that claim; a recorder whose station
// ended has a record; one whose station was killed has a record, or its row is
// stored with the numbers it carries (another station then finishes it), or
// still claimed by the dead station (finished so when the unit carries its
// numbers, freed by a release when not).
class StoreModel {
public:
    struct Shape {
        int rows;             // in the first roster
        int stations;         // started in all, replacements included
        int concurrent;       // at work at once
        int unitsPerStation;  // before a station ends
        int mergeRounds;
        int rowsPerMerge;
        int pauseMs;        // the longest pause between two steps of a process
        unsigned killOdds;  // the driver kills a station at one of this many of its turns
    };

    // The store at location must be ready and empty; folder is the model's own.
    StoreModel(const StoreLocation& location, const std::string& folder, unsigned seed, const Shape& shape);

    // Runs the model; the faults found, each naming the seed and the recorder
    // or row it is about. Empty when the store kept its promise.
    std::vector<std::string> Run();
    // Recorders the stations touched, and of those the ones whose station was killed.
    int Recorders() const { return m_recorders; }
    int Killed() const { return m_killed; }
    // How many recorders ended each way, by a short description.
    const std::map<std::string, int>& Outcomes() const { return m_outcomes; }

private:
    struct StationEnd {
        bool killed = false;
        bool succeeded = false;
    };

    void Drive();
    void Check();
    void CheckRecorder(const std::string& recorder, Store& store, const std::vector<nlohmann::json>& records);
    // A killed station's claim still open: one on a unit that carries its
    // numbers is finished by another station, any other freed by a release.
    void ResumeLeftClaim(const std::string& recorder, const RosterEntry& row, Store& store,
                         const std::string& about);
    void ReleaseLeftClaim(const std::string& recorder, const RosterEntry& row, Store& store,
                          const std::string& about);
    void CheckCarried(Store& store);
    void Fault(const std::string& text);
    void Count(const std::string& outcome);

    StoreLocation m_location;
    ModelWorld m_world;
    unsigned m_seed;
    Shape m_shape;
    std::map<std::string, StationEnd> m_stations;
    std::vector<std::string> m_faults;
    int m_recorders = 0;
    int m_killed = 0;
    std::map<std::string, int> m_outcomes;
};
