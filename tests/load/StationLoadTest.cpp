/*
 * Runs eight provisioning station processes at once against one store and one roster, each
 * provisioning 25 simulated recorder units, and checks that no roster row ends up on two units.
 * Station wraps one process: it makes a folder with a recorder directory, spawns the provisioning
 * program and the recorder tool through /usr/bin/env, and polls the station's output file for
 * prompts and verdict lines. One thread per station plays its units with faults drawn from a
 * seeded generator and keeps the recorder state read back after each verdict. Once all threads
 * have joined, each station gets SIGINT, and its audit records are checked against those states
 * and against the store. The test is instantiated once per store backend.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "device/ParamTable.h"
#include "recorder/RecorderState.h"
#include "recorder/StateStore.h"
#include "tests/store/StoreBackend.h"
#include "tests/support/TempWorkDir.h"

// The test's own environment, passed unchanged to every process posix_spawn starts.
extern char** environ;

namespace {

// 8 stations times 25 units gives kRows = 200 roster rows, one for each unit played.
constexpr size_t kStations = 8;
constexpr size_t kUnitsPerStation = 25;
constexpr size_t kRows = kStations * kUnitsPerStation;
// Base seed: each station adds its index, so every station plays a different but repeatable
// sequence of faults.
constexpr unsigned kSeed = 20261213;
// Written to the shared password file that every station reads through --password-file.
constexpr char kPassword[] = "000000";
// The station profile written to p.toml and passed after the station command.
constexpr char kProfile[] =
    "[parameters]\nresolution = 2\nloop_record = 1\n[clock]\nset = true\ntime_zone = 1\n";
// How long a station may take for one unit before the test gives up on it.
constexpr auto kPatience = std::chrono::seconds(120);

// A fault a unit is plugged in with: a control-tool command, or none.
struct Fault {
    // Words handed to the recorder tool after its fixed prefix; empty means the unit is plugged in
    // without a fault.
    std::vector<std::string> command;
    bool pulledOut = false;  // unplugged while the delayed clock call waits
};

// Faults of every kind the recorder knows, on the calls a station makes.
Fault PickFault(std::mt19937& random) {
    static const std::vector<std::string> kCalls = {"Login",  "get_id",   "set_Resolution",
                                                    "set_id", "set_time", "set_Timezone_info"};
    // An ignored call answers true and stores nothing: only calls that store something.
    static const std::vector<std::string> kSetCalls = {"set_Resolution", "set_id", "set_time",
                                                       "set_Timezone_info"};
    // The call is drawn on every pick, including the cases that do not use it.
    const std::string call = kCalls[random() % kCalls.size()];
    // Six outcomes, equally likely: fail a call once, ignore a storing call once, delay a call by
    // 50 to 299 ms (50 plus 0..249), delay set_time by 1500 ms and unplug the unit during it, or,
    // in two of the six, no fault. So about one unit in three plays clean.
    switch (random() % 6) {
    case 0:
        return {{"fail", call, "once"}};
    case 1:
        return {{"ignore", kSetCalls[random() % kSetCalls.size()], "once"}};
    case 2:
        return {{"delay", call, std::to_string(50 + random() % 250)}};
    case 3:
        return {{"delay", "set_time", "1500"}, true};
    default:
        return {};
    }
}

// Counts occurrences of part in text. Each search starts one past the previous match, so
// overlapping matches count too. With lineStart set, only matches at the very start or right after
// a newline count: for "ab\nxab" and "ab" that gives 1, and 2 without lineStart.
size_t Count(const std::string& text, const std::string& part, bool lineStart) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        if (!lineStart || at == 0 || text[at - 1] == '\n') ++count;
    }
    return count;
}

// One station: its own recorder, audit log and output, a process of its own;
// the test plays unit after unit to it.
class Station {
public:
    // Both folders are made owner-only. A failed mkdir is reported through EXPECT, but
    // construction carries on.
    Station(const std::string& folder, size_t index) : m_folder(folder), m_index(index) {
        EXPECT_EQ(mkdir(folder.c_str(), 0700), 0);
        EXPECT_EQ(mkdir(Recorder().c_str(), 0700), 0);
    }

    std::string Recorder() const { return m_folder + "/recorder"; }
    std::string Audit() const { return m_folder + "/audit.jsonl"; }
    // Rereads the whole output file on every call; the polling loops call it every 10 ms.
    std::string Out() const { return TempWorkDir::ReadFile(m_folder + "/out"); }

    // The first word sets VELMORA_RECORDER_DIR for the tool, so it acts on this station's recorder
    // only. The tool's output is appended to the station's tool file, and the call counts as done
    // only on exit status 0.
    bool Tool(const std::vector<std::string>& command) const {
        std::vector<std::string> words = {"VELMORA_RECORDER_DIR=" + Recorder(), VELMORA_RECORDER_TOOL};
        words.insert(words.end(), command.begin(), command.end());
        return Spawn(words, m_folder + "/tool", true) == 0;
    }

    // The password file sits in the parent folder that all stations share. If the spawn fails,
    // m_pid is -1 and Ended treats the station as already over.
    void Start(const std::vector<std::string>& options) {
        std::vector<std::string> words = {"VELMORA_RECORDER_DIR=" + Recorder(),
                                          VELMORA_PROVISION,
                                          "--audit",
                                          Audit(),
                                          "--password-file",
                                          m_folder + "/../password",
                                          "--station",
                                          "station" + std::to_string(m_index)};
        words.insert(words.end(), options.begin(), options.end());
        m_pid = Spawn(words, m_folder + "/out", false);
    }

    // Plays the units; the memory each recorder was left with.
    std::vector<RecorderState> PlayUnits(unsigned seed) {
        std::mt19937 random(seed);
        std::vector<RecorderState> memories;
        // Output accumulates over the run, so every wait counts occurrences cumulatively: before
        // unit n (from 0), the station must have printed its prompt n+1 times.
        for (size_t unit = 0; unit < kUnitsPerStation; ++unit) {
            const Fault fault = PickFault(random);
            // The station notices a unit only once it waits for one.
            if (!WaitFor("Plug in a recorder.", unit + 1, true)) return memories;
            // Reset, then the optional fault, then attach. The || short-circuits, so the unit is
            // never attached after a failed step.
            if (!Tool({"reset"}) || (!fault.command.empty() && !Tool(fault.command)) || !Tool({"attach"})) {
                ADD_FAILURE() << "the recorder tool failed";
                return memories;
            }
            if (fault.pulledOut) {
                // Unplugging waits for the unit's "of this run:" text, found anywhere in a line,
                // then sleeps 0 to 599 ms. The unplug so lands at different points of the 1500 ms
                // delayed set_time call.
                if (!WaitFor("of this run:", unit + 1, false)) return memories;
                std::this_thread::sleep_for(std::chrono::milliseconds(random() % 600));
                Tool({"detach"});
            }
            if (!WaitForOutcome(unit + 1)) return memories;
            RecorderState memory;
            // StateStore reads what the recorder holds once the station has given its verdict.
            EXPECT_TRUE(StateStore(Recorder()).Read(memory));
            memories.push_back(memory);
            // A unit left attached is unplugged here, so the next unit starts from an unplugged
            // recorder.
            if (memory.attached) Tool({"detach"});
        }
        return memories;
    }

    // Ctrl-C once the last unit is unplugged; the station's exit status once it
    // has ended; -1 when it does not.
    int Finish() {
        // SIGINT goes only to a started, unreaped process. Ended is then polled every 20 ms; after
        // kPatience the process is killed with SIGKILL and reaped, and the result is -1.
        if (m_pid > 0) kill(m_pid, SIGINT);
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        while (!Ended()) {
            if (std::chrono::steady_clock::now() > deadline) {
                kill(m_pid, SIGKILL);
                waitpid(m_pid, nullptr, 0);
                return -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return m_status;
    }

    std::vector<nlohmann::json> Records() const {
        std::vector<nlohmann::json> records;
        std::istringstream lines(TempWorkDir::ReadFile(Audit()));
        for (std::string line; std::getline(lines, line);) records.push_back(nlohmann::json::parse(line));
        return records;
    }

private:
    // Runs /usr/bin/env with words; waits and answers its status, or answers its pid.
    static int Spawn(std::vector<std::string> words, const std::string& out, bool wait) {
        // env runs the real command; any leading NAME=value words become its environment. stdin
        // reads /dev/null, and stdout and stderr are appended to out and out-err, each created as
        // 0600.
        words.insert(words.begin(), "/usr/bin/env");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, (out + "-err").c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                         0600);
        std::vector<char*> argv;
        // argv points into the buffers of words, which is a by-value parameter and so outlives the
        // posix_spawn call.
        for (std::string& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        pid_t pid = -1;
        const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) return -1;
        if (!wait) return pid;
        int status = 0;
        waitpid(pid, &status, 0);
        // With wait set, the result is the exit status, or -1 when the spawn failed or the process
        // did not exit normally. Without it, the result is the pid, or -1 on spawn failure.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // True once the station process has ended, with its status kept.
    bool Ended() {
        // m_pid is -1 when the station never started and 0 once it has been reaped; both count as
        // ended.
        if (m_pid <= 0) return true;
        int status = 0;
        // With WNOHANG, waitpid returns 0 while the process still runs, so the station counts as
        // not yet ended.
        if (waitpid(m_pid, &status, WNOHANG) != m_pid) return false;
        m_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        // Clearing the pid keeps later calls from waiting on a reaped process again; its status
        // stays in m_status.
        m_pid = 0;
        return true;
    }

    // Polls every 10 ms until part has appeared times times. It fails, printing the station's
    // output, on the deadline or once the process has ended.
    bool WaitFor(const std::string& part, size_t times, bool lineStart) {
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        while (Count(Out(), part, lineStart) < times) {
            if (std::chrono::steady_clock::now() > deadline || Ended()) {
                ADD_FAILURE() << "station " << m_index << " did not say \"" << part << "\" " << times
                              << " times:\n"
                              << Out();
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }

    // Each unit ends with one verdict line, OK or FAILED.
    bool WaitForOutcome(size_t units) {
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        for (;;) {
            const std::string out = Out();
            // Verdicts are counted at line starts across the whole output, so units is the total
            // expected so far.
            if (Count(out, "OK: recorder", true) + Count(out, "FAILED: ", true) >= units) return true;
            if (std::chrono::steady_clock::now() > deadline || Ended()) {
                ADD_FAILURE() << "station " << m_index << " gave no verdict for unit " << units << ":\n"
                              << out << TempWorkDir::ReadFile(m_folder + "/out-err");
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    std::string m_folder;
    size_t m_index;
    // -1 until Start succeeds, the child's pid while it runs, 0 once reaped.
    pid_t m_pid = -1;
    // The exit status once reaped; -1 before that or when the process ended on a signal.
    int m_status = -1;
};

// What a verified record says the recorder holds, against its memory.
void ExpectMemoryAsRecorded(const nlohmann::json& record, const RecorderState& memory,
                            const std::string& unit) {
    SCOPED_TRACE(unit);
    // The recorder's id text is the device number and the officer number joined by a hyphen.
    EXPECT_EQ(memory.idText, record["device_number_after"].get<std::string>() + "-" +
                                 record["officer_number_after"].get<std::string>());
    for (const auto& [name, values] : record["parameters"].items()) {
        const param::Param* param = param::FindParam(name);
        ASSERT_NE(param, nullptr) << name;
        // A parameter whose row equals RowCount is the time zone, which the state keeps apart from
        // the params array. ASSERT_NE above ends only this function for an unknown name.
        const uint32_t held = param->row == param::RowCount ? memory.timezone : memory.params[param->row];
        EXPECT_EQ(values["after"].get<uint32_t>(), held) << name;
    }
}

using StationLoadTest = StoreBackendTest;

TEST_P(StationLoadTest, EightStationsShareOneRosterWithoutGivingARowTwice) {
    std::ofstream(Path("password")) << kPassword << '\n';
    std::ofstream(Path("p.toml")) << kProfile;
    {
        std::ofstream roster(Path("roster.csv"));
        roster << "device_number,officer_number\n";
        // Row r carries device VR(101+r) and officer 000(101+r): row 0 is VR101,000101 and row 199
        // is VR300,000300.
        for (size_t row = 0; row < kRows; ++row) roster << "VR" << 101 + row << ",000" << 101 + row << '\n';
    }
    // The password file is made owner-only before any station starts.
    ASSERT_EQ(chmod(Path("password").c_str(), 0600), 0);
    const std::vector<std::string> options = {"--store",      Location().Describe(),
                                              "station",      Path("p.toml"),
                                              "--roster",     Path("roster.csv"),
                                              "--assign-next"};
    std::vector<std::unique_ptr<Station>> stations;
    for (size_t index = 0; index < kStations; ++index) {
        stations.push_back(std::make_unique<Station>(Path("station" + std::to_string(index)), index));
        // Each recorder is detached before its station starts, so the first unit begins unplugged.
        ASSERT_TRUE(stations.back()->Tool({"detach"}));
        stations.back()->Start(options);
    }
    std::vector<std::vector<RecorderState>> memories(kStations);
    std::vector<std::thread> players;
    for (size_t index = 0; index < kStations; ++index) {
        // index is captured by value. Each thread writes only its own element of memories, which
        // was sized before any thread started, so no lock is needed.
        players.emplace_back([&, index] {
            memories[index] = stations[index]->PlayUnits(kSeed + static_cast<unsigned>(index));
        });
    }
    for (std::thread& player : players) player.join();

    // Maps each row's id text to the first unit found carrying it.
    std::map<std::string, std::string> carriers;  // a row's numbers -> the unit that carries them
    size_t verified = 0;
    for (size_t index = 0; index < kStations; ++index) {
        Station& station = *stations[index];
        // Each station is stopped before its audit log is read, so the log holds every unit's
        // record.
        EXPECT_NE(station.Finish(), -1) << station.Out();
        const auto records = station.Records();
        ASSERT_EQ(records.size(), static_cast<size_t>(kUnitsPerStation)) << "a unit without a record\n"
                                                                         << station.Out();
        ASSERT_EQ(memories[index].size(), records.size());
        for (size_t unit = 0; unit < records.size(); ++unit) {
            const std::string name = "station " + std::to_string(index) + " unit " + std::to_string(unit);
            const RecorderState& memory = memories[index][unit];
            // A unit still holding the default id text got no row, so only written rows take part
            // in the duplicate check. emplace returns the existing entry on a clash, which names
            // both units.
            if (memory.idText != RecorderState::kDefaultIdText) {
                const auto [other, first] = carriers.emplace(memory.idText, name);
                EXPECT_TRUE(first) << memory.idText << " is carried by " << other->second << " and " << name;
            }
            // Only OK verdicts are checked against the recorder's memory; a failed unit may hold a
            // partial state.
            if (records[unit]["verdict"] != "OK") continue;
            ++verified;
            ExpectMemoryAsRecorded(records[unit], memory, name);
        }
    }
    // More than 100 of the 200 units must end OK.
    EXPECT_GT(verified, static_cast<size_t>(kRows / 2)) << "most units get through their faults";
    Store store(Location());
    EXPECT_EQ(store.Records("0", "9").size(), static_cast<size_t>(kRows))
        << "every record is in the store too";
    size_t given = 0;
    for (const RosterEntry& row : store.Rows()) given += row.state == RowState::Free ? 0 : 1;
    // The check is at least rather than equal, so rows taken in the store but carried by no unit
    // do not fail it.
    EXPECT_GE(given, carriers.size()) << "every row a unit carries is taken in the store";
}

INSTANTIATE_TEST_SUITE_P(Backends, StationLoadTest, ::testing::ValuesIn(StoreBackends()),
                         ::testing::PrintToStringParamName());

}  // namespace
