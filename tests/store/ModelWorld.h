#pragma once

#include <string>
#include <vector>

#include "store/RosterEntry.h"

// What the processes of a store model run share besides the store, in one
// folder: the recorders (a file per simulated unit holding the numbers it
// carries), the faults each process found, which stations the driver killed,
// and the word to stop.
class ModelWorld {
public:
    // Makes the folder's parts; the folder itself must exist or be makeable.
    explicit ModelWorld(const std::string& folder);

    // The recorder a station's unit-th unit is, "S003U02", and the name of
    // that station, "station-3".
    static std::string RecorderId(int station, int unit);
    static std::string StationName(int station);
    static std::string StationOf(const std::string& recorder);
    // The numbers a recorder carries from its factory, which are no roster
    // row's; a claim names its recorder by them.
    static std::string FactoryNumbers(const std::string& recorder);
    // The recorder whose factory numbers these are; empty for other numbers.
    static std::string RecorderOf(const std::string& factoryNumbers);
    // The numbers a recorder carries once it took the row's.
    static std::string Numbers(const RosterEntry& row);
    static std::string Numbers(const std::string& device, const std::string& officer);

    // A unit reaches a station: the recorder carries its factory numbers.
    void Connect(const std::string& recorder) const;
    void Write(const std::string& recorder, const std::string& numbers) const;
    std::string Read(const std::string& recorder) const;
    std::vector<std::string> Recorders() const;

    // A fault a process found, kept under its role's name.
    void Fault(const std::string& role, const std::string& text) const;
    std::vector<std::string> Faults() const;

    void MarkKilled(const std::string& station) const;
    bool Killed(const std::string& station) const;
    void Stop() const;
    bool Stopped() const;

private:
    std::string Part(const std::string& name) const { return m_folder + "/" + name; }

    std::string m_folder;
};
