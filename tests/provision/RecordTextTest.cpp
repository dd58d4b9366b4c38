#include <gtest/gtest.h>

#include <string>

#include "store/RecordJson.h"
#include "store/Store.h"
#include "tests/provision/ProvisionFixture.h"

namespace {

constexpr char kProfile[] = "[parameters]\nresolution = 2\n";
constexpr char kRoster[] = "device_number,officer_number\nVR001,000101\nVR002,000102\n";

// Names from an old share in Latin-1: the files' names are no UTF-8.
class RecordTextTest : public ProvisionFixture {};

// Every unit of such a roster gets its record, in the store and in the audit
// log, with the names as their bytes; the roster list and the report read them.
TEST_F(RecordTextTest, FileNamesThatAreNoUtf8AreRecordedForEveryUnit) {
    const std::string profile = Write("Fl\xF6tte.toml", kProfile);
    const std::string roster = Write("Wache-M\xFCnchen.csv", kRoster);
    for (const char* factory : {"VR001-000001", "VR002-000002"}) {
        SCOPED_TRACE(factory);
        Control({"set", "id_text", factory});
        const Run run = Program({"apply", profile, "--roster", roster});
        ASSERT_EQ(run.status, 0) << run.out << run.err;
    }
    const auto audit = AuditRecords();
    ASSERT_EQ(audit.size(), 2U);
    for (const nlohmann::json& line : audit) {
        EXPECT_EQ(recordjson::Original(line["profile"].get<std::string>()), profile);
        EXPECT_EQ(recordjson::Original(line["roster"]["file"].get<std::string>()), roster);
    }
    const auto stored = Store(StoreLocation::Parse("sqlite:" + StorePath())).Records("2000", "3000");
    ASSERT_EQ(stored.size(), 2U);
    EXPECT_EQ(stored[1].record["roster"]["file"], roster);
    EXPECT_EQ(stored[1].record["verdict"], "OK");

    const Run list = Program({"roster", "list", "--json"});
    ASSERT_EQ(list.status, 0) << list.err;
    const nlohmann::json rows = recordjson::Parse(list.out);
    ASSERT_EQ(rows.size(), 2U) << list.out;
    EXPECT_EQ(rows[0]["source"], roster);
    const Run report = Program({"report", "--format", "json"});
    ASSERT_EQ(report.status, 0) << report.err;
    EXPECT_EQ(recordjson::Parse(report.out)["summary"]["units"], 2) << report.out;
}

}  // namespace
