/*
 * Checks velmora-provision report: which attempts fall within --since and --until read in Berlin's
 * zone, refusals of bad options, and how units and their states come out of the store or, with
 * --from-audit-log, the audit log. Fixtures fill the store directly through Store, or write the
 * audit log as a file. The report runs through env with TZ set, and under faketime when a fake
 * time is given. Two tests instead run the real apply on the virtual recorder first and report on
 * what it recorded. Many assertions read the JSON format's units list.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "store/Store.h"
#include "tests/provision/ProvisionFixture.h"
#include "tests/support/CaseName.h"

namespace {

using testsupport::PrintTo;

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Three records of two units over two days, and a line that is no record.
constexpr char kLog[] =
    R"({"time":"2026-12-12T15:00:00.000Z","host":"desk-1","user":"dana","device_number":"VR101","officer_number":"000101","device_number_after":"VR101","officer_number_after":"000101","verdict":"OK"})"
    "\n"
    R"({"time":"2026-12-13T07:00:00.000Z","host":"desk-1","user":"dana","device_number":"VR102","officer_number":"000102","verdict":"FAILED","reason":"write gps: the recorder was lost"})"
    "\n"
    "{torn\n"
    R"({"time":"2026-12-13T07:05:00.000Z","host":"desk-1","user":"dana","device_number":"VR102","officer_number":"000102","device_number_after":"VR102","officer_number_after":"000102","verdict":"OK"})"
    "\n";

class ReportCommandTest : public ProvisionFixture {
protected:
    void WriteLog(const std::string& text) const {
        // mkdir fails when the folder exists, so a test can call WriteLog only once; the folder is
        // private to its owner, like the log that Write makes.
        ASSERT_EQ(mkdir(Scratch("audit").c_str(), 0700), 0);
        Write("audit/audit.jsonl", text);
    }
    // The log's records, the lines that are JSON objects, into the store.
    void StoreRecords(const std::string& log) const {
        Store store(StoreLocation::Parse("sqlite:" + StorePath()));
        std::istringstream lines(log);
        for (std::string line; std::getline(lines, line);) {
            // Parsing without exceptions turns the torn line into a discarded value, which is not
            // an object and so is skipped, leaving three records.
            const auto record = nlohmann::json::parse(line, nullptr, false);
            if (record.is_object()) store.AddRecord(record, Store::RowEnd::Untouched);
        }
    }
    // velmora-provision report in Berlin's zone, where 2026-12-13 starts at 2026-12-12T23:00Z.
    Run Report(const std::vector<std::string>& args, const std::string& fakeNow = "") const {
        // TZ is set for the child only, so dates in the arguments and "today" are read in Berlin's
        // zone.
        std::vector<std::string> words{"/usr/bin/env", "TZ=Europe/Berlin"};
        if (!fakeNow.empty()) {
            // faketime's library is loaded before the sanitizer's runtime, which
            // the sanitizer would otherwise refuse.
            const char* asan = std::getenv("ASAN_OPTIONS");
            words.push_back("ASAN_OPTIONS=" + std::string(asan ? asan : "") + ":verify_asan_link_order=0");
            // faketime then runs the program words at the fake time.
            words.insert(words.end(), {"/usr/bin/faketime", fakeNow});
        }
        const std::vector<std::string> program = ProgramWords({"report"});
        words.insert(words.end(), program.begin(), program.end());
        // ProgramWords ends with report, so these args reach the report subcommand after the
        // fixture's options.
        words.insert(words.end(), args.begin(), args.end());
        return ProgramRun::Execute(words, Scratch("out"), Scratch("err"));
    }
    static std::vector<std::string> Devices(const Run& run) {
        std::vector<std::string> devices;
        const auto report = nlohmann::json::parse(run.out);
        // Units come in the report's own order with one entry per unit, so VR102's two attempts
        // give one entry.
        for (const auto& unit : report["units"]) devices.push_back(unit["device_number"]);
        return devices;
    }
};

struct RangeCase {
    const char* name;
    std::vector<std::string> args;
    std::vector<std::string> devices;
};

class ReportRangeTest : public ReportCommandTest, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(ReportRangeTest, TakesTheStoresAttemptsInTheRange) {
    StoreRecords(kLog);
    std::vector<std::string> args{"--format", "json"};
    args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
    const Run run = Report(args);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Devices(run), GetParam().devices);
    // Reading the store prints no warning, since the torn line never got into it.
    EXPECT_EQ(run.err, "");
}

TEST_P(ReportRangeTest, TakesTheAuditLogsAttemptsInTheRange) {
    WriteLog(kLog);
    std::vector<std::string> args{"--format", "json", "--from-audit-log"};
    args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
    const Run run = Report(args);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Devices(run), GetParam().devices);
    // From the log, the torn line is dropped with one warning on stderr, and the range result is
    // the same.
    EXPECT_TRUE(Contains(run.err, "1 line of " + AuditPath() + " left out: no audit record with a time"))
        << run.err;
}

// Times in kLog are in UTC, and in Berlin 13 December starts at 23:00Z on the 12th. So --since
// 2026-12-13 drops VR101 at 15:00Z, and --until 2026-12-12 keeps all of the 12th. --since 07:01Z
// keeps VR102 through its 07:05Z attempt. --until 08:00 local, which is 07:00Z, is expected to
// leave out VR102's 07:00Z attempt.
INSTANTIATE_TEST_SUITE_P(
    Ranges, ReportRangeTest,
    ::testing::Values(RangeCase{"Everything", {}, {"VR101", "VR102"}},
                      RangeCase{"SinceALocalDate", {"--since", "2026-12-13"}, {"VR102"}},
                      RangeCase{"UntilADateTakesTheWholeDay", {"--until", "2026-12-12"}, {"VR101"}},
                      RangeCase{"SinceATimeInUtc", {"--since", "2026-12-13T07:01Z"}, {"VR102"}},
                      RangeCase{"UntilALocalTime", {"--until", "2026-12-13 08:00"}, {"VR101"}},
                      RangeCase{"NothingInRange", {"--since", "2026-12-14"}, {}}),
    ::testing::PrintToStringParamName());

struct RefusalCase {
    const char* name;
    std::vector<std::string> args;
    const char* message;
};

class ReportRefusalTest : public ReportCommandTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(ReportRefusalTest, RefusesWithExitStatusTwo) {
    WriteLog(kLog);
    const Run run = Report(GetParam().args);
    // Status 2 with nothing on stdout: a refusal prints no partial report.
    EXPECT_EQ(run.status, 2) << run.out;
    EXPECT_TRUE(Contains(run.err, GetParam().message)) << run.err;
    EXPECT_EQ(run.out, "");
}

// Shown values are escaped, so the escape character in the third case appears as text in the
// message.
INSTANTIATE_TEST_SUITE_P(
    Refusals, ReportRefusalTest,
    ::testing::Values(
        RefusalCase{"NoTime",
                    {"--since", "13.12.2026"},
                    "--since: \"13.12.2026\" is no time; give a date (2026-12-13)"},
        RefusalCase{"NoSuchDay", {"--until", "2026-02-30"}, "--until: \"2026-02-30\" is no time"},
        RefusalCase{"ControlCharactersShownEscaped",
                    {"--since", "\x1b[2J"},
                    "--since: \"\\x1b[2J\" is no time"},
        RefusalCase{"EndBeforeStart",
                    {"--since", "2026-12-13", "--until", "2026-12-12T12:00"},
                    "--since must be before --until"},
        RefusalCase{"UnknownFormat", {"--format", "pdf"}, "--format: pdf not in {csv,html,json}"}),
    ::testing::PrintToStringParamName());

TEST_F(ReportCommandTest, TodayIsTheLocalDay) {
    if (access("/usr/bin/faketime", X_OK) != 0) GTEST_SKIP() << "faketime is not installed";
    StoreRecords(kLog);
    // 2026-12-13 00:30 in Berlin: still 12 December in UTC.
    const Run today = Report({"--format", "json", "--since", "today"}, "@1797118200");
    ASSERT_EQ(today.status, 0) << today.err;
    EXPECT_EQ(Devices(today), std::vector<std::string>{"VR102"});
    const Run yesterday =
        Report({"--format", "json", "--since", "yesterday", "--until", "yesterday"}, "@1797118200");
    ASSERT_EQ(yesterday.status, 0) << yesterday.err;
    EXPECT_EQ(Devices(yesterday), std::vector<std::string>{"VR101"});
}

struct NothingYet {
    const char* name;
    std::vector<std::string> args;
};

class NothingRecordedTest : public ReportCommandTest, public ::testing::WithParamInterface<NothingYet> {};

TEST_P(NothingRecordedTest, IsAnEmptyReport) {
    std::vector<std::string> args{"--format", "json"};
    args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
    // Nothing has been written to either source in this test; both give status 0 and zero units.
    const Run run = Report(args);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(nlohmann::json::parse(run.out)["summary"]["units"], 0);
}

INSTANTIATE_TEST_SUITE_P(Sources, NothingRecordedTest,
                         ::testing::Values(NothingYet{"Store", {}},
                                           NothingYet{"AuditLog", {"--from-audit-log"}}),
                         ::testing::PrintToStringParamName());

TEST_F(ReportCommandTest, ALogOthersCanWriteIsNotBelieved) {
    WriteLog(kLog);
    // 0622 adds write permission for group and others, and the report refuses such a log with
    // status 2.
    ASSERT_EQ(chmod(AuditPath().c_str(), 0622), 0);
    const Run run = Report({"--from-audit-log"});
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(Contains(run.err, "the audit log is writable by others")) << run.err;
}

TEST_F(ReportCommandTest, AStoreOthersCanWriteIsRefused) {
    StoreRecords(kLog);
    // The same permission on the store file; this refusal also leaves stdout empty.
    ASSERT_EQ(chmod(StorePath().c_str(), 0622), 0);
    const Run run = Report({});
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(Contains(run.err, "the store cannot be used")) << run.err;
    EXPECT_EQ(run.out, "");
}

TEST_F(ReportCommandTest, ARecordWithoutItsRowsColumnsTakesThemFromTheStore) {
    {
        // The braces close this Store before the program opens the same file.
        Store store(StoreLocation::Parse("sqlite:" + StorePath()));
        RosterEntry row;
        row.deviceNumber = "VR101";
        row.officerNumber = "000101";
        row.extra = {{"Name", "Ada Okafor"}};
        store.ImportRoster({row});
        // The record's roster names only the device and officer numbers, without the row's extra
        // columns.
        store.AddRecord({{"time", "2026-12-13T07:00:00.000Z"},
                         {"roster", {{"device_number", "VR101"}, {"officer_number", "000101"}}},
                         {"verdict", "OK"}},
                        Store::RowEnd::Untouched);
    }
    const Run run = Report({"--format", "json"});
    ASSERT_EQ(run.status, 0) << run.err;
    // The extra columns come out as the roster row in the store holds them.
    EXPECT_EQ(nlohmann::json::parse(run.out)["units"][0]["extra"], (nlohmann::json{{"Name", "Ada Okafor"}}))
        << run.out;
}

// The store, not the audit log, is what the report reads by default.
TEST_F(ReportCommandTest, ReadsTheStoreNotTheAuditLog) {
    WriteLog(kLog);
    const Run run = Report({"--format", "json"});
    ASSERT_EQ(run.status, 0) << run.err;
    // Only the log holds kLog here and the store is empty, so no units appear.
    EXPECT_TRUE(Devices(run).empty()) << run.out;
}

// The real program on the virtual recorder: a unit that failed after it took
// its row's numbers, then done on a second try, is one row whose final state
// says both.
TEST_F(ReportCommandTest, ReportsARetriedUnitFromRealRuns) {
    const std::string profile = Write("p.toml", "[parameters]\nresolution = 2\n[clock]\nset = true\n");
    // A semicolon-separated roster with its columns in another order, and a name that starts with
    // '='.
    const std::string roster =
        Write("r.csv", "officer_number;name;device_number\n000101;\"=Okafor, Ada\";VR001\n");
    // set_time fails once, so the first apply, which sets the clock, ends with status 1 and the
    // second succeeds.
    Control({"fail", "set_time", "once"});
    const std::vector<std::string> who = {"--operator", "Ada Okafor", "--station", "desk-7"};
    std::vector<std::string> apply = who;
    apply.insert(apply.end(), {"apply", profile, "--roster", roster});
    ASSERT_EQ(Program(apply).status, 1);
    ASSERT_EQ(Program(apply).status, 0);
    // Both sources must give the same row.
    for (const std::vector<std::string>& source : {std::vector<std::string>{}, {"--from-audit-log"}}) {
        SCOPED_TRACE(source.empty() ? "the store" : "the audit log");
        const Run csv = Report(source);
        ASSERT_EQ(csv.status, 0) << csv.err;
        // CSV lines end with a carriage return and line feed, and the name's leading '=' comes out
        // with a quote before it.
        EXPECT_TRUE(Contains(csv.out, "\r\nVR001,000101,\"'=Okafor, Ada\",\"failed, then done on retry\",2,"))
            << csv.out;
        EXPECT_TRUE(Contains(csv.out, ",Ada Okafor,desk-7,")) << "operator and station: " << csv.out;
    }
    const Run html = Report({"--format", "html"});
    ASSERT_EQ(html.status, 0) << html.err;
    EXPECT_TRUE(Contains(html.out, "<span class=\"device\">VR001</span>")) << "its label";
}

// A unit that failed before it took its row's numbers is a row of its own:
// the row, free again, goes to the next unit, which is no retry of it.
TEST_F(ReportCommandTest, AFailedUnitIsNotTakenForTheNextUnitOfItsRow) {
    const std::string profile = Write("p.toml", "[parameters]\nresolution = 2\n");
    const std::string roster = Write("r.csv", "device_number,officer_number\nVR101,000101\nVR102,000102\n");
    const std::vector<std::string> apply = {"apply", profile, "--roster", roster, "--assign-next"};
    Control({"fail", "set_id", "once"});
    ASSERT_EQ(Program(apply).status, 1);
    // Another fresh unit, with the same factory numbers, gets the row given back.
    ASSERT_EQ(Program(apply).status, 0);
    for (const std::vector<std::string>& source : {std::vector<std::string>{}, {"--from-audit-log"}}) {
        SCOPED_TRACE(source.empty() ? "the store" : "the audit log");
        std::vector<std::string> args = {"--format", "json"};
        args.insert(args.end(), source.begin(), source.end());
        const Run run = Report(args);
        ASSERT_EQ(run.status, 0) << run.err;
        const auto report = nlohmann::json::parse(run.out);
        // The failed unit is listed as VR001 and the second as VR101: two units, not one retried
        // unit.
        EXPECT_EQ(Devices(run), (std::vector<std::string>{"VR001", "VR101"})) << run.out;
        EXPECT_EQ(report["units"][0]["state"], "failed") << run.out;
        EXPECT_EQ(report["units"][1]["state"], "done") << run.out;
        EXPECT_EQ(report["summary"]["states"]["failed"], 1) << run.out;
    }
}

}  // namespace
