/*
 * Keeps the shared state of a multi-process store model as plain files under one folder. The
 * recorders part holds one file per recorder with the numbers it carries. The faults part holds
 * one appending file per role, the killed part holds one marker file per station, and a stop
 * marker sits in the folder itself. The static helpers build and take apart the text ids, and
 * RecorderOf undoes FactoryNumbers. The constructor has to run before any write, because it makes
 * the parts the writes go into.
 */
#include "tests/store/ModelWorld.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

constexpr char kRecorders[] = "recorders";
constexpr char kFaults[] = "faults";
constexpr char kKilled[] = "killed";
constexpr char kStop[] = "stop";
constexpr char kStationPrefix[] = "station-";
// Factory numbers are the recorder's id and this officer number, which no roster has.
constexpr char kFactoryOfficer[] = "-F000000";

// Reads the file's bytes unchanged; a file that cannot be opened gives an empty string, because
// streaming an unopened buffer inserts nothing.
std::string Whole(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Sorted so that callers see the same order on every run; directory_iterator throws
// std::filesystem::filesystem_error if the folder is missing.
std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

ModelWorld::ModelWorld(const std::string& folder) : m_folder(folder) {
    // create_directories also makes the folder itself when it is missing, which Stop's marker
    // relies on.
    for (const char* part : {kRecorders, kFaults, kKilled}) std::filesystem::create_directories(Part(part));
}

std::string ModelWorld::RecorderId(int station, int unit) {
    char id[32];
    // %03d and %02d only pad: station 1234 gives "S1234U02", and StationOf still reads it, since
    // it stops at the 'U'.
    std::snprintf(id, sizeof id, "S%03dU%02d", station, unit);
    return id;
}

std::string ModelWorld::StationName(int station) { return kStationPrefix + std::to_string(station); }

std::string ModelWorld::StationOf(const std::string& recorder) {
    // Takes the digits between the leading character and the first 'U'. For example, "S003U02"
    // gives substr(1, 3) = "003", then 3, then "station-3"; std::stoi throws std::invalid_argument
    // when no digits are there.
    return StationName(std::stoi(recorder.substr(1, recorder.find('U') - 1)));
}

std::string ModelWorld::FactoryNumbers(const std::string& recorder) { return recorder + kFactoryOfficer; }

std::string ModelWorld::RecorderOf(const std::string& factoryNumbers) {
    const std::string suffix = kFactoryOfficer;
    // The <= check also rejects the bare suffix, so "-F000000" maps to an empty recorder, just
    // like numbers that are not factory numbers.
    if (factoryNumbers.size() <= suffix.size() || !factoryNumbers.ends_with(suffix)) return "";
    return factoryNumbers.substr(0, factoryNumbers.size() - suffix.size());
}

std::string ModelWorld::Numbers(const RosterEntry& row) {
    return Numbers(row.deviceNumber, row.officerNumber);
}

// For example, device "VR101" and officer "000101" give "VR101-000101".
std::string ModelWorld::Numbers(const std::string& device, const std::string& officer) {
    return device + "-" + officer;
}

void ModelWorld::Connect(const std::string& recorder) const { Write(recorder, FactoryNumbers(recorder)); }

// As a recorder takes numbers: in place, so that a station killed midway may
// leave it carrying nothing readable.
void ModelWorld::Write(const std::string& recorder, const std::string& numbers) const {
    std::ofstream(Part(kRecorders) + "/" + recorder, std::ios::binary | std::ios::trunc) << numbers;
}

std::string ModelWorld::Read(const std::string& recorder) const {
    return Whole(Part(kRecorders) + "/" + recorder);
}

std::vector<std::string> ModelWorld::Recorders() const { return Names(Part(kRecorders)); }

void ModelWorld::Fault(const std::string& role, const std::string& text) const {
    // Opened in append mode, so each call adds one line to the role's file. Text that holds a
    // newline comes back from Faults as several faults.
    std::ofstream(Part(kFaults) + "/" + role, std::ios::app) << text << "\n";
}

std::vector<std::string> ModelWorld::Faults() const {
    std::vector<std::string> faults;
    for (const std::string& role : Names(Part(kFaults))) {
        std::istringstream lines(Whole(Part(kFaults) + "/" + role));
        // Roles come in sorted name order and lines in the order they were written, each prefixed
        // "role: ".
        for (std::string line; std::getline(lines, line);) faults.push_back(role + ": " + line);
    }
    return faults;
}

void ModelWorld::MarkKilled(const std::string& station) const {
    // Only the file's presence counts for Killed; its content is never read.
    std::ofstream(Part(kKilled) + "/" + station) << "killed\n";
}

bool ModelWorld::Killed(const std::string& station) const {
    return std::filesystem::exists(Part(kKilled) + "/" + station);
}

void ModelWorld::Stop() const { std::ofstream(Part(kStop)) << "stop\n"; }

bool ModelWorld::Stopped() const { return std::filesystem::exists(Part(kStop)); }
