/*
 * Tests the recorder's control interface at three levels: ControlArgs::Parse and Usage called
 * in-process, the built tool run as a separate program through the fixture's Tool helper, and the
 * dynamic symbol table of the built protocol library as read by readelf. Parse tests are tables of
 * words paired with the expected kind, subject and number, or with a fragment the error text must
 * contain. Tool tests share the fixture's temporary state folder, so rows in one table run in
 * order and later rows see what earlier ones wrote. The password test scans every file under that
 * folder as well as the tool's output.
 */
#include <dirent.h>

#include <cstdio>
#include <filesystem>
#include <set>

#include "device/DravinProtocol.h"
#include "recorder/ControlArgs.h"
#include "recorder/RecorderFunctions.h"
#include "recorder/StateCodec.h"
#include "tests/recorder/RecorderFixture.h"

namespace {

using Kind = ControlCommand::Kind;

// Rows without a count default to 1, as "once" does. "clear" gives 0 and "always" gives
// RecorderState::kFailAlways. An empty text is a valid value for set.
TEST(ControlArgs, CommandsParse) {
    const struct {
        std::vector<std::string> args;
        Kind kind;
        std::string subject;
        int64_t number;
    } cases[] = {
        {{"attach"}, Kind::Attach, "", 0},
        {{"detach"}, Kind::Detach, "", 0},
        {{"status"}, Kind::Status, "", 0},
        {{"journal"}, Kind::Journal, "", 0},
        {{"reset"}, Kind::Reset, "", 0},
        {{"help"}, Kind::Help, "", 0},
        {{"--help"}, Kind::Help, "", 0},
        {{"set", "id_text", "ABC"}, Kind::Set, "id_text", 0},
        {{"set", "id_text", ""}, Kind::Set, "id_text", 0},
        {{"fail", "Login"}, Kind::Fail, "Login", 1},
        {{"fail", "Login", "once"}, Kind::Fail, "Login", 1},
        {{"fail", "get_id", "7"}, Kind::Fail, "get_id", 7},
        {{"fail", "get_id", "always"}, Kind::Fail, "get_id", RecorderState::kFailAlways},
        {{"fail", "get_id", "clear"}, Kind::Fail, "get_id", 0},
        {{"ignore", "set_Gps"}, Kind::Ignore, "set_Gps", 1},
        {{"ignore", "set_time", "3"}, Kind::Ignore, "set_time", 3},
        {{"ignore", "alert_passwd", "always"}, Kind::Ignore, "alert_passwd", RecorderState::kFailAlways},
        {{"ignore", "set_id", "clear"}, Kind::Ignore, "set_id", 0},
        {{"delay", "set_pre_record", "250"}, Kind::Delay, "set_pre_record", 250},
        {{"delay", "set_pre_record", "0"}, Kind::Delay, "set_pre_record", 0},
    };
    for (const auto& c : cases) {
        // Only the first word is traced, so rows sharing a command are told apart by the failing
        // values printed with the expectation.
        SCOPED_TRACE(c.args[0]);
        ControlCommand command;
        std::string error;
        ASSERT_TRUE(ControlArgs::Parse(c.args, command, error)) << error;
        EXPECT_EQ(command.kind, c.kind);
        // Set names a field and Delay carries milliseconds, so those two kinds are checked against
        // field and delayMs; every other kind uses function and count.
        EXPECT_EQ(c.kind == Kind::Set ? command.field : command.function, c.subject);
        EXPECT_EQ(c.kind == Kind::Delay ? command.delayMs : command.count, c.number);
    }
}

// A fragment only has to appear somewhere in the error. Function names are case-sensitive. Counts
// must be positive. A getter or Login cannot be ignored because it stores nothing. Ignore rejects
// 0 but accepts other numbers. Delays must be plain integers from 0 to 600000. "attached" is not
// settable even though status prints it.
TEST(ControlArgs, BadCommandsAreNamed) {
    const struct {
        std::vector<std::string> args;
        const char* errorPart;
    } cases[] = {
        {{}, "no command"},
        {{"plug"}, "unknown command 'plug'"},
        {{"attach", "now"}, "attach: wrong number"},
        {{"set", "id_text"}, "set: wrong number"},
        {{"set", "colour", "1"}, "unknown field 'colour'"},
        {{"set", "attached", "1"}, "unknown field 'attached'"},
        {{"fail"}, "fail: wrong number"},
        {{"fail", "login"}, "unknown function 'login'"},
        {{"fail", "Login", "0"}, "not '0'"},
        {{"fail", "Login", "-1"}, "not '-1'"},
        {{"fail", "Login", "twice"}, "not 'twice'"},
        {{"ignore"}, "ignore: wrong number"},
        {{"ignore", "get_Gps"}, "get_Gps stores nothing"},
        {{"ignore", "Login"}, "Login stores nothing"},
        {{"ignore", "set_gps"}, "unknown function 'set_gps'"},
        {{"ignore", "set_Gps", "0"}, "ignore: expected once, always, clear"},
        {{"delay", "Login"}, "delay: wrong number"},
        {{"delay", "Login", "-5"}, "not '-5'"},
        {{"delay", "Login", "600001"}, "not '600001'"},
        {{"delay", "Login", "1e3"}, "not '1e3'"},
    };
    for (const auto& c : cases) {
        ControlCommand command;
        std::string error;
        // The fragment is printed when Parse wrongly succeeds, which identifies the row.
        EXPECT_FALSE(ControlArgs::Parse(c.args, command, error)) << c.errorPart;
        EXPECT_NE(error.find(c.errorPart), std::string::npos) << error;
    }
}

// Each command must appear as two spaces, the name and a space, and each settable field must
// follow a space. help is not in the list, so it need not appear this way.
TEST(ControlArgs, UsageNamesEveryCommandAndField) {
    const std::string usage = ControlArgs::Usage();
    for (const char* command :
         {"attach", "detach", "status", "set", "fail", "ignore", "delay", "journal", "reset"}) {
        EXPECT_NE(usage.find(std::string("  ") + command + " "), std::string::npos) << command;
    }
    for (const std::string& field : StateCodec::SettableFields()) {
        EXPECT_NE(usage.find(" " + field), std::string::npos) << field;
    }
}

using ControlTool = RecorderFixture;

// Exit status 0 means success and 2 means a usage error. An empty fragment always matches because
// find("") returns 0. The last three rows depend on order: status after setting 99 shows
// resolution=99, and status after attach shows attached=1.
TEST_F(ControlTool, ExitStatusAndMessages) {
    const struct {
        std::vector<std::string> args;
        int status;
        const char* outPart;
        const char* errPart;
    } cases[] = {
        {{}, 2, "", "no command"},
        {{"help"}, 0, "Usage: velmora-recorder", ""},
        {{"bogus"}, 2, "", "Usage: velmora-recorder"},
        {{"set", "resolution", "abc"}, 2, "", "not a 32-bit number: abc"},
        {{"set", "clock", "1 2 3"}, 2, "", "six numbers"},
        {{"set", "resolution", "99"}, 0, "", ""},
        {{"status"}, 0, "\nresolution=99\n", ""},
        {{"attach"}, 0, "", ""},
        {{"status"}, 0, "\nattached=1\n", ""},
    };
    for (const auto& c : cases) {
        // Guards the first row, whose argument list is empty.
        SCOPED_TRACE(c.args.empty() ? "(none)" : c.args[0]);
        const ToolResult result = Tool(c.args);
        EXPECT_EQ(result.status, c.status);
        EXPECT_NE(result.out.find(c.outPart), std::string::npos) << result.out;
        EXPECT_NE(result.err.find(c.errPart), std::string::npos) << result.err;
    }
}

// Pointing VELMORA_RECORDER_DIR at a regular file makes the folder unusable. The tool then exits 1
// rather than the usage status 2. The in-process Check_Device_state also answers false. TearDown
// unsets the variable afterwards.
TEST_F(ControlTool, AnUnusableStateFolderIsReported) {
    const std::string file = Dir() + "/plain-file";
    std::fclose(std::fopen(file.c_str(), "w"));
    setenv("VELMORA_RECORDER_DIR", file.c_str(), 1);
    const ToolResult result = Tool({"attach"});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("cannot use the state folder"), std::string::npos) << result.err;
    EXPECT_FALSE(Check_Device_state());
}

TEST_F(ControlTool, JournalShowsCallsAndResetEmptiesIt) {
    Control({"attach"});
    ASSERT_TRUE(Open_Device());
    EXPECT_FALSE(set_Gps(5));
    const ToolResult journal = Tool({"journal"});
    // Journal entries are written as name(arguments) -> result, and a false result is recorded
    // like a true one.
    EXPECT_NE(journal.out.find("Open_Device() -> true\n"), std::string::npos) << journal.out;
    EXPECT_NE(journal.out.find("set_Gps(5) -> false\n"), std::string::npos) << journal.out;

    Control({"set", "resolution", "3"});
    Control({"fail", "get_id", "always"});
    // After reset the journal is empty and the state matches a default one except for attached,
    // generation 1 and eventSeq 1. The resolution and the get_id fault set just before are gone.
    ASSERT_EQ(Tool({"reset"}).status, 0);
    EXPECT_EQ(Tool({"journal"}).out, "");
    RecorderState expected;
    expected.attached = true;
    expected.generation = 1;
    expected.eventSeq = 1;
    EXPECT_EQ(State(), expected);
}

// The password may only ever be in the state file's password line.
TEST_F(ControlTool, NoPasswordOutsideThePasswordField) {
    // The first is the initial password, the second is the one it is changed to, and the third is
    // a wrong one tried afterwards.
    const std::vector<std::string> passwords = {"s3cr3t", "n3wpw1", "wr0ng1"};
    Control({"set", "password", passwords[0]});
    Control({"attach"});
    ASSERT_TRUE(Open_Device());
    ASSERT_TRUE(Login(passwords[0].c_str(), 6));
    ASSERT_TRUE(alert_passwd(passwords[1].c_str(), 6));
    EXPECT_FALSE(Login(passwords[2].c_str(), 6));
    // The journal masks the password argument with asterisks, keeping only the length argument.
    EXPECT_EQ(LastJournalEntry(), "Login(******, 6) -> false");

    std::string outputs = Tool({"status"}).out + Tool({"journal"}).out;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(Dir())) {
        if (!entry.is_regular_file()) continue;
        std::string text = ReadFile(entry.path().string());
        // The state file's password line legitimately holds the current password, which is the
        // second one after the change. That line alone is cut out before searching.
        if (entry.path().filename() == "state") {
            const std::string line = "\npassword=" + passwords[1] + "\n";
            ASSERT_NE(text.find(line), std::string::npos);
            // Only the first occurrence is removed, so a second copy of the line anywhere in the
            // file would still be caught.
            text.erase(text.find(line), line.size());
        }
        outputs += text;
    }
    for (const std::string& password : passwords) {
        EXPECT_EQ(outputs.find(password), std::string::npos) << password;
    }
}

// The library must define exactly the names in recorder::kFunctions plus
// VirtualRecorder_EventFolder, and its SONAME must be libDravin_protocol.so.
TEST(ProtocolLibrary, ExportsExactlyTheProtocolAndTheEventFolder) {
    std::set<std::string> expected = {"VirtualRecorder_EventFolder"};
    for (const auto& info : recorder::kFunctions) expected.emplace(info.name);

    const std::string command =
        std::string(VELMORA_READELF) + " --wide --dyn-syms -d " + VELMORA_PROTOCOL_LIBRARY;
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::set<std::string> exported;
    bool soname = false;
    char line[1024];
    while (std::fgets(line, sizeof line, pipe)) {
        const std::string text = line;
        // Once the SONAME line has been seen, the flag stays true for the rest of the output.
        soname = soname || (text.find("(SONAME)") != std::string::npos &&
                            text.find("[libDravin_protocol.so]") != std::string::npos);
        char ndx[32], name[512];
        // The scan skips the number, value, size, type, bind and visibility columns, then reads
        // the section index and the name. Lines that are not symbol rows fail the match. UND rows
        // are imported symbols, not exports. The widths 31 and 511 leave room for the terminating
        // NUL.
        if (std::sscanf(line, "%*d: %*s %*s %*s %*s %*s %31s %511s", ndx, name) == 2 &&
            std::string(ndx) != "UND") {
            exported.insert(name);
        }
    }
    // A zero status from pclose means readelf itself ran and exited cleanly.
    EXPECT_EQ(pclose(pipe), 0);
    EXPECT_TRUE(soname);
    EXPECT_EQ(exported, expected);
}

}  // namespace
