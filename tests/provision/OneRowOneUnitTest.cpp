#include <gtest/gtest.h>
#include <sys/stat.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "provision/ApplyRun.h"
#include "provision/AuditLog.h"
#include "provision/Console.h"
#include "provision/ItemTexts.h"
#include "provision/Profile.h"
#include "session/RecorderLock.h"
#include "store/Store.h"
#include "tests/provision/ProvisionFixture.h"

namespace {

constexpr char kProfile[] = "[parameters]\nresolution = 2\n[clock]\nset = true\ntime_zone = 1\n";
constexpr char kRoster[] = "device_number,officer_number\nVR101,000101\nVR102,000102\nVR103,000103\n";
// The numbers a fresh unit carries.
constexpr char kFresh[] = "VR900-000009";

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// A roster row's numbers and state, as roster list --json shows them.
std::string RowText(const nlohmann::json& row) {
    return row["device_number"].get<std::string>() + " " + row["state"].get<std::string>();
}

// The way a roster row is handed out twice, tried against the store: each
// run is a program of its own, as at a station.
class OneRowOneUnitTest : public ProvisionFixture {
protected:
    void SetUp() override {
        ProvisionFixture::SetUp();
        Write("p.toml", kProfile);
        Write("r.csv", kRoster);
    }

    std::vector<std::string> AssignNext() const {
        return {"apply", Scratch("p.toml"), "--roster", Scratch("r.csv"), "--assign-next"};
    }

    std::vector<std::string> RosterStates() const {
        const Run list = Program({"roster", "list", "--json"});
        EXPECT_EQ(list.status, 0) << list.err;
        std::vector<std::string> states;
        for (const auto& row : nlohmann::json::parse(list.out)) states.push_back(RowText(row));
        return states;
    }

    // A second virtual recorder beside the fixture's, attached, for another
    // process; answers its folder.
    std::string SecondRecorder(const std::string& name) const {
        const std::string folder = Scratch(name);
        EXPECT_EQ(mkdir(folder.c_str(), 0700), 0);
        for (const std::vector<std::string>& command :
             {std::vector<std::string>{"set", "id_text", kFresh}, {"delay", "set_id", "1500"}, {"attach"}}) {
            std::vector<std::string> words = {"/usr/bin/env", "VELMORA_RECORDER_DIR=" + folder,
                                              VELMORA_RECORDER_TOOL};
            words.insert(words.end(), command.begin(), command.end());
            EXPECT_EQ(ProgramRun::Execute(words, Scratch("tool-out"), Scratch("tool-err")).status, 0);
        }
        return folder;
    }

    // velmora-provision on the given recorder, with the given audit log.
    std::vector<std::string> OnRecorder(const std::string& folder, const std::string& audit,
                                        const std::vector<std::string>& args) const {
        std::vector<std::string> words = ProgramWords({"--audit", audit});
        words.insert(words.end(), args.begin(), args.end());
        words.insert(words.begin(), {"/usr/bin/env", "VELMORA_RECORDER_DIR=" + folder});
        return words;
    }

    // Both runs at once; their results.
    std::vector<Run> AtOnce(const std::vector<std::vector<std::string>>& runs) const {
        std::vector<Run> results(runs.size());
        std::vector<std::thread> threads;
        for (size_t index = 0; index < runs.size(); ++index) {
            threads.emplace_back([&, index] {
                const std::string name = "run" + std::to_string(index);
                results[index] =
                    ProgramRun::Execute(runs[index], Scratch(name + "-out"), Scratch(name + "-err"));
            });
        }
        for (std::thread& thread : threads) thread.join();
        return results;
    }
};

// A step after the numbers fails: the row stays that unit's, the next fresh
// unit gets the next row, and the unit coming back resumes its own row.
TEST_F(OneRowOneUnitTest, FailureAfterTheNumbersKeepsTheRowWithItsUnit) {
    Control({"set", "id_text", kFresh});
    Control({"fail", "set_time", "once"});
    const Run failed = Program(AssignNext());
    EXPECT_EQ(failed.status, 1) << failed.out;
    EXPECT_EQ(State().idText, "VR101-000101");
    EXPECT_EQ(AuditRecords().back()["roster"]["stored"], true) << "the recorder took the numbers";

    Control({"set", "id_text", kFresh});
    ASSERT_EQ(Program(AssignNext()).status, 0);
    EXPECT_EQ(State().idText, "VR102-000102") << "the first unit's row is not given again";

    Control({"set", "id_text", "VR101-000101"});
    const Run back = Program(AssignNext());
    EXPECT_EQ(back.status, 0) << back.out;
    EXPECT_TRUE(Contains(back.out, "Keeps its roster row VR101-000101, given to it before.")) << back.out;
    EXPECT_TRUE(Contains(back.out, "  set clock ... ok")) << "the step that failed is done now\n" << back.out;
    EXPECT_EQ(AuditRecords().back()["device_number_after"], "VR101");
    EXPECT_EQ(RosterStates(), (std::vector<std::string>{"VR101 verified", "VR102 verified", "VR103 free"}));
}

// A row whose numbers never reached the recorder is free again.
TEST_F(OneRowOneUnitTest, RefusedNumbersGiveTheRowBack) {
    Control({"set", "id_text", kFresh});
    Control({"fail", "set_id", "once"});
    EXPECT_EQ(Program(AssignNext()).status, 1);
    EXPECT_EQ(RosterStates(), (std::vector<std::string>{"VR101 free", "VR102 free", "VR103 free"}));
    ASSERT_EQ(Program(AssignNext()).status, 0);
    EXPECT_EQ(State().idText, "VR101-000101");
}

// Two terminals on one PC, one store and one audit log, both taking the next
// row while the other is still writing its numbers.
TEST_F(OneRowOneUnitTest, TwoRunsAtOnceOnOnePcTakeTwoRows) {
    const std::string first = SecondRecorder("recorder-a");
    const std::string second = SecondRecorder("recorder-b");
    const std::vector<Run> results =
        AtOnce({OnRecorder(first, AuditPath(), AssignNext()), OnRecorder(second, AuditPath(), AssignNext())});
    for (const Run& result : results) EXPECT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_EQ(RosterStates(), (std::vector<std::string>{"VR101 verified", "VR102 verified", "VR103 free"}));
    ASSERT_EQ(AuditRecords().size(), 2U);
    EXPECT_NE(AuditRecords()[0]["device_number_after"], AuditRecords()[1]["device_number_after"]);
}

// Two stations, each its own audit log, sharing the store.
TEST_F(OneRowOneUnitTest, TwoStationsSharingTheStoreTakeTwoRows) {
    const std::string first = SecondRecorder("station-a");
    const std::string second = SecondRecorder("station-b");
    const auto station = [&](const std::string& folder, const std::string& name) {
        return OnRecorder(folder, folder + "/audit.jsonl",
                          {"--station", name, "station", Scratch("p.toml"), "--roster", Scratch("r.csv"),
                           "--assign-next", "--count", "1"});
    };
    const std::vector<Run> results = AtOnce({station(first, "north"), station(second, "south")});
    for (const Run& result : results) EXPECT_EQ(result.status, 0) << result.out << result.err;
    const Run list = Program({"roster", "list", "--json"});
    const auto rows = nlohmann::json::parse(list.out);
    ASSERT_EQ(rows.size(), 3U);
    EXPECT_EQ(RowText(rows[0]), "VR101 verified");
    EXPECT_EQ(RowText(rows[1]), "VR102 verified");
    EXPECT_NE(rows[0]["station"], rows[1]["station"]);
    for (const std::string& folder : {first, second}) {
        const std::string log = ReadFile(folder + "/audit.jsonl");
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << folder;
    }
}

// A recorder that answers yes to its numbers and keeps none: the row stays
// claimed, as the numbers may still come, and is released once the station
// has stopped and someone has looked at the recorder.
TEST_F(OneRowOneUnitTest, NumbersTheRecorderDroppedLeaveTheRowClaimedToBeReleased) {
    Control({"set", "id_text", kFresh});
    Control({"ignore", "set_id", "once"});
    const Run dropped = Program(AssignNext());
    EXPECT_EQ(dropped.status, 1) << dropped.out;
    EXPECT_TRUE(Contains(dropped.out, "the recorder answered but does not carry them")) << dropped.out;
    EXPECT_EQ(State().idText, kFresh);
    EXPECT_EQ(AuditRecords().back()["roster"]["stored"], false);
    EXPECT_EQ(RosterStates(), (std::vector<std::string>{"VR101 claimed", "VR102 free", "VR103 free"}));
    const Run release = Program({"roster", "release", "VR101", "--yes"});
    EXPECT_EQ(release.status, 0) << release.out << release.err;
    EXPECT_EQ(RosterStates(), (std::vector<std::string>{"VR101 free", "VR102 free", "VR103 free"}));
}

// A release asked for while the station that claimed the row is still writing
// its numbers is refused, naming that station; the unit ends as its own.
TEST_F(OneRowOneUnitTest, TheClaimOfAStationStillAtWorkIsNeverReleased) {
    const std::string recorder = SecondRecorder("recorder-a");
    std::vector<std::string> apply = AssignNext();
    apply.insert(apply.begin(), {"--station", "north"});
    Run applied;
    std::thread station([&] {
        applied =
            ProgramRun::Execute(OnRecorder(recorder, AuditPath(), apply), Scratch("a-out"), Scratch("a-err"));
    });
    std::vector<std::string> states;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < giveUp) {
        states = RosterStates();
        if (!states.empty() && states.front() == "VR101 claimed") break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const Run release = Program({"roster", "release", "VR101", "--yes"});
    station.join();
    ASSERT_EQ(states.front(), "VR101 claimed") << "the claim was seen while the numbers were written";
    EXPECT_EQ(release.status, 2) << release.out;
    EXPECT_TRUE(Contains(release.err, "station north is still running")) << release.err;
    EXPECT_EQ(applied.status, 0) << applied.out << applied.err;
    EXPECT_EQ(RosterStates(), (std::vector<std::string>{"VR101 verified", "VR102 free", "VR103 free"}));
}

// One program at the recorder: a run while another holds it touches nothing.
TEST_F(OneRowOneUnitTest, ARunWhileAnotherProgramHoldsTheRecorderTouchesNothing) {
    Control({"set", "id_text", kFresh});
    int release[2];
    int ready[2];
    ASSERT_EQ(pipe(release), 0);
    ASSERT_EQ(pipe(ready), 0);
    const pid_t holder = fork();
    if (holder == 0) {
        close(release[1]);
        close(ready[0]);
        std::string held;
        const char taken = RecorderLock::Take(held) ? 'y' : 'n';
        static_cast<void>(write(ready[1], &taken, 1));
        char end = 0;
        static_cast<void>(read(release[0], &end, 1));
        _exit(0);
    }
    close(release[0]);
    close(ready[1]);
    char taken = 'n';
    ASSERT_EQ(read(ready[0], &taken, 1), 1);
    ASSERT_EQ(taken, 'y');
    const Run refused = Program(AssignNext());
    close(release[1]);
    int status = 0;
    waitpid(holder, &status, 0);
    EXPECT_EQ(refused.status, 3) << refused.out;
    EXPECT_TRUE(Contains(refused.err, "the recorder is in use by ")) << refused.err;
    EXPECT_TRUE(Contains(refused.err, "process " + std::to_string(holder))) << refused.err;
    EXPECT_EQ(State().idText, kFresh);
    EXPECT_EQ(RosterStates(), (std::vector<std::string>{}));
}

}  // namespace
