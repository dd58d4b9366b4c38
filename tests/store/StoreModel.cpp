#include "tests/store/StoreModel.h"

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <thread>

#include "tests/store/ModelRoles.h"
#include "tests/support/ChildProcess.h"

namespace {

// The driver's turn: it looks at its stations, starts and kills some, and
// waits up to this long before the next.
constexpr int kTurnMs = 25;
// A model whose stations have not all ended by then is stuck.
constexpr std::chrono::seconds kLongestRun(120);
// How long a killed station's connection may still look live to the server.
constexpr std::chrono::seconds kLongestGoing(30);
// The station that resumes the claims of killed stations once the model ran.
constexpr char kResumer[] = "resumer";

std::string Text(const nlohmann::json& record, const char* key) {
    const auto value = record.find(key);
    return value != record.end() && value->is_string() ? value->get<std::string>() : "";
}

std::vector<RosterEntry> FirstRoster(int rows) {
    std::vector<RosterEntry> roster;
    for (int row = 0; row < rows; ++row) {
        char device[16];
        char officer[16];
        std::snprintf(device, sizeof device, "VR%03d", row + 1);
        std::snprintf(officer, sizeof officer, "%06d", row + 1);
        RosterEntry& entry = roster.emplace_back();
        entry.deviceNumber = device;
        entry.officerNumber = officer;
        entry.source = "roster.csv";
        entry.line = row + 2;
    }
    return roster;
}

}  // namespace

StoreModel::StoreModel(const StoreLocation& location, const std::string& folder, unsigned seed,
                       const Shape& shape)
    : m_location(location), m_world(folder), m_seed(seed), m_shape(shape) {}

std::vector<std::string> StoreModel::Run() {
    Store(m_location).ImportRoster(FirstRoster(m_shape.rows));
    Drive();
    for (const std::string& fault : m_world.Faults()) Fault(fault);
    Check();
    return m_faults;
}

void StoreModel::Fault(const std::string& text) {
    m_faults.push_back("seed " + std::to_string(m_seed) + ": " + text);
}

void StoreModel::Drive() {
    const ModelRoles::Context context{m_location, &m_world, m_seed, m_shape.pauseMs};
    const ModelWorld& world = m_world;
    // A child's fault, whatever it throws, goes to the world under its role.
    const auto spawn = [&world](const std::string& role, const std::function<bool()>& body) {
        return ChildProcess::Spawn([&] {
            try {
                return body();
            } catch (const std::exception& error) {
                world.Fault(role, error.what());
                return false;
            }
        });
    };
    const pid_t releaser = spawn(ModelRoles::kReleaser, [&] { return ModelRoles::Releaser(context); });
    const pid_t merger = spawn("merger", [&] {
        return ModelRoles::Merger(context, m_shape.mergeRounds, m_shape.rowsPerMerge);
    });
    const pid_t attacker = spawn("attacker", [&] { return ModelRoles::Attacker(context); });

    std::mt19937 random(m_seed);
    std::map<pid_t, std::string> live;
    int started = 0;
    auto giveUp = std::chrono::steady_clock::now() + kLongestRun;
    const auto killOne = [&](std::map<pid_t, std::string>::iterator station) {
        m_world.MarkKilled(station->second);
        kill(station->first, SIGKILL);
        m_stations[station->second].killed = true;
        ++m_killed;
    };
    while (started < m_shape.stations || !live.empty()) {
        for (auto station = live.begin(); station != live.end();) {
            int status = 0;
            if (waitpid(station->first, &status, WNOHANG) != station->first) {
                ++station;
                continue;
            }
            m_stations[station->second].succeeded = WIFEXITED(status) && WEXITSTATUS(status) == 0;
            station = live.erase(station);
        }
        while (static_cast<int>(live.size()) < m_shape.concurrent && started < m_shape.stations) {
            const int serial = ++started;
            const std::string name = ModelWorld::StationName(serial);
            m_stations[name] = {};
            live[spawn(name, [&] { return ModelRoles::Station(context, serial, m_shape.unitsPerStation); })] =
                name;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(random() % kTurnMs));
        if (std::chrono::steady_clock::now() > giveUp) {
            Fault("the stations had not ended after " + std::to_string(kLongestRun.count()) + " s");
            for (auto station = live.begin(); station != live.end(); ++station) killOne(station);
            giveUp = std::chrono::steady_clock::time_point::max();
        } else if (!live.empty() && random() % m_shape.killOdds == 0) {
            killOne(std::next(live.begin(), static_cast<long>(random() % live.size())));
        }
    }
    if (!ChildProcess::Succeeded(merger)) Fault("the merger failed");
    m_world.Stop();
    if (!ChildProcess::Succeeded(releaser)) Fault("the releaser failed");
    if (!ChildProcess::Succeeded(attacker)) Fault("the attacker failed");
    for (const auto& [name, end] : m_stations) {
        if (!end.killed && !end.succeeded) Fault(name + " failed");
    }
}

void StoreModel::Count(const std::string& outcome) { ++m_outcomes[outcome]; }

void StoreModel::Check() {
    Store store(m_location);
    std::vector<nlohmann::json> records;
    for (Store::Record& record : store.Records("", "9999")) records.push_back(std::move(record.record));
    for (const std::string& recorder : m_world.Recorders()) {
        ++m_recorders;
        CheckRecorder(recorder, store, records);
    }
    CheckCarried(store);
}

void StoreModel::CheckRecorder(const std::string& recorder, Store& store,
                               const std::vector<nlohmann::json>& records) {
    const std::string station = ModelWorld::StationOf(recorder);
    const bool killed = m_stations[station].killed;
    const std::string factory = ModelWorld::FactoryNumbers(recorder);
    const std::string carries = m_world.Read(recorder);
    const std::string about = "recorder " + recorder + " (" + station + (killed ? ", killed" : "") +
                              ", carries \"" + carries + "\"): ";
    std::vector<const nlohmann::json*> own;
    std::vector<const nlohmann::json*> released;
    for (const nlohmann::json& record : records) {
        if (Text(record, ModelRoles::kRecorderField) != recorder) continue;
        const std::string by = Text(record, "station");
        if (by == station) own.push_back(&record);
        if (by == ModelRoles::kReleaser) released.push_back(&record);
    }
    if (own.size() > 1) Fault(about + "its station added " + std::to_string(own.size()) + " records");
    if (!own.empty()) {
        const nlohmann::json& record = *own.front();
        const std::string end = Text(record, ModelRoles::kEndField);
        const std::string device = Text(record, "device_number");
        if (!released.empty()) Fault(about + "its claim on " + device + " was released after its record");
        if (end == "free") {
            if (carries != factory)
                Fault(about + "its record says the numbers of " + device + " never reached it");
            Count("freed by its station's record");
            return;
        }
        const std::string numbers = ModelWorld::Numbers(device, Text(record, "officer_number"));
        if (carries != numbers) Fault(about + "its record says it carries " + numbers);
        const auto row = store.FindDevice(device);
        if (!row || RowStates::Name(row->state) != end ||
            row->claimToken != Text(record, ModelRoles::kTokenField) || ModelWorld::Numbers(*row) != numbers)
            Fault(about + "its row " + device + " is not " + end + " with " + numbers + " by its claim");
        Count(end + " with its station's record");
        return;
    }
    if (!released.empty()) {
        if (!killed) Fault(about + "the claim of a station that lived was released");
        if (carries != factory) Fault(about + "it keeps numbers after its claim was released");
        Count("released while the model ran");
        return;
    }
    if (!killed) {
        Fault(about + "its station ended, yet it has no record");
        return;
    }
    std::optional<RosterEntry> claimed;
    for (RosterEntry& row : store.Rows()) {
        if (row.unit == factory) claimed = std::move(row);
    }
    if (!claimed) {
        // Killed before its claim: the unit may be cut off as it connected.
        if (carries != factory && !carries.empty())
            Fault(about + "it carries numbers no claim of it gave it");
        Count("killed before a claim");
        return;
    }
    const std::string state(RowStates::Name(claimed->state));
    const bool carriesRow = carries == ModelWorld::Numbers(*claimed);
    if (claimed->state == RowState::Stored) {
        if (!carriesRow) {
            Fault(about + "its row " + claimed->deviceNumber + " is stored without its numbers on it");
            return;
        }
        ResumeLeftClaim(recorder, *claimed, store, about);
        Count("stored, its station killed before the record: resumed");
        return;
    }
    if (claimed->state != RowState::Claimed) {
        Fault(about + "its row " + claimed->deviceNumber + " is " + state + " without a record");
        return;
    }
    if (carriesRow) {
        ResumeLeftClaim(recorder, *claimed, store, about);
        Count("claimed, its numbers on it: resumed");
        return;
    }
    ReleaseLeftClaim(recorder, *claimed, store, about);
}

// The station died once the numbers reached the unit: the unit keeps its row.
// A station that finds the row by the numbers the unit carries finishes the
// claim under its token.
void StoreModel::ResumeLeftClaim(const std::string& recorder, const RosterEntry& row, Store& store,
                                 const std::string& about) {
    const auto found = store.FindUnit(row.deviceNumber, row.officerNumber);
    if (!found || found->claimToken != row.claimToken) {
        Fault(about + "no station finds its row " + row.deviceNumber + " by the numbers it carries");
        return;
    }
    try {
        if (found->state == RowState::Claimed) store.MarkStored(*found);
        store.AddRecord(ModelRoles::UnitRecord(*found, kResumer, recorder, Store::RowEnd::Stored),
                        Store::RowEnd::Stored, found->claimToken);
    } catch (const Store::ClaimLost&) {
        Fault(about + "the claim on " + row.deviceNumber + " was lost as it was resumed");
        return;
    }
    const auto ended = store.FindDevice(row.deviceNumber);
    if (!ended || ended->state != RowState::Stored || ended->claimToken != row.claimToken)
        Fault(about + "its row " + row.deviceNumber + " did not end stored by its claim when resumed");
}

void StoreModel::ReleaseLeftClaim(const std::string& recorder, const RosterEntry& row, Store& store,
                                  const std::string& about) {
    const auto giveUp = std::chrono::steady_clock::now() + kLongestGoing;
    Store::Release answer = store.ReleaseClaim(row, ModelRoles::ReleaseRecord(row));
    while (answer == Store::Release::Live && std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::sleep_for(std::chrono::milliseconds(kTurnMs));
        answer = store.ReleaseClaim(row, ModelRoles::ReleaseRecord(row));
    }
    if (answer != Store::Release::Released) {
        Fault(about + "the claim of its killed station on " + row.deviceNumber + " was not released");
        return;
    }
    m_world.Write(recorder, row.unit);
    Count("claimed, not on it: released");
}

void StoreModel::CheckCarried(Store& store) {
    std::map<std::string, std::vector<std::string>> carriers;
    for (const std::string& recorder : m_world.Recorders()) {
        const std::string carries = m_world.Read(recorder);
        if (!carries.empty() && carries != ModelWorld::FactoryNumbers(recorder))
            carriers[carries].push_back(recorder);
    }
    for (const auto& [numbers, recorders] : carriers) {
        if (recorders.size() < 2) continue;
        std::string names;
        for (const std::string& recorder : recorders) names += " " + recorder;
        Fault("the numbers " + numbers + " are on the recorders" + names);
    }
    for (const RosterEntry& row : store.Rows()) {
        if (row.state != RowState::Stored && row.state != RowState::Verified) continue;
        const std::string recorder = ModelWorld::RecorderOf(row.unit);
        if (recorder.empty() || m_world.Read(recorder) != ModelWorld::Numbers(row))
            Fault("row " + row.deviceNumber + " is " + std::string(RowStates::Name(row.state)) +
                  ", but its recorder " + recorder + " carries \"" + m_world.Read(recorder) + "\"");
    }
}
