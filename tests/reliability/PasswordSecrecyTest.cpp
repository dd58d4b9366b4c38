/*
 * Checks that neither of two passwords appears in any output of the program or the recorder: first
 * the one logged in with, then the one it is changed to. Stdout and stderr are captured around a
 * login, a password change, a click and a second login. The recorder's status and journal are then
 * gathered along with every regular file under the work folder. The recorder's state file is the
 * one exception: its password line is cut out before the search, and a last check shows that it
 * holds the new password.
 */
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/reliability/WindowChainFixture.h"

namespace fs = std::filesystem;

namespace {

using namespace ids::normal;

const std::string kFirstPassword = "Pw7Kq2";
const std::string kSecondPassword = "Zx4Mn8";

std::string ReadAll(const fs::path& path) {
    // Reads raw bytes. A file that cannot be opened yields an empty string.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The recorder's memory keeps its password on one line, the only place allowed.
std::string WithoutPasswordLine(const fs::path& path, std::string text) {
    // Only a file named state is filtered. Every other file is searched whole.
    if (path.filename() != "state") return text;
    const size_t start = text.find("password=");
    if (start == std::string::npos) return text;
    // Erases from password= up to, but not including, the newline. If no newline follows, find
    // returns npos and everything after password= goes.
    return text.erase(start, text.find('\n', start) - start);
}

using PasswordSecrecy = WindowChainFixture;

TEST_F(PasswordSecrecy, NoPasswordReachesAFileTheJournalOrStandardOutput) {
    Recorder({"set", "password", kFirstPassword});
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(LogIn(kFirstPassword));
    TypeInto(Normal(), kOldPassword, QString::fromStdString(kFirstPassword));
    TypeInto(Normal(), kNewPassword, QString::fromStdString(kSecondPassword));
    TypeInto(Normal(), kConfirmPassword, QString::fromStdString(kSecondPassword));
    EXPECT_EQ(Press(Normal(), kModify),
              std::vector<std::u16string>{Text(kFirstMessageText + kMsgPasswordChanged)});
    Click(Normal(), 2022);
    // Succeeding with the second password shows the change took effect before the outputs are
    // searched.
    EXPECT_TRUE(LogIn(kSecondPassword));
    const std::string printed =
        ::testing::internal::GetCapturedStdout() + ::testing::internal::GetCapturedStderr();

    // outputs[2] is the journal, which the masked-call check below reads by index.
    std::vector<std::pair<std::string, std::string>> outputs = {{"stdout+stderr", printed},
                                                                {"status", Recorder({"status"})},
                                                                {"journal", Recorder({"journal"})}};
    for (const auto& entry : fs::recursive_directory_iterator(WorkDir()))
        if (entry.is_regular_file())
            outputs.emplace_back(entry.path(), WithoutPasswordLine(entry.path(), ReadAll(entry.path())));
    // The journal did see the calls, masked.
    EXPECT_NE(outputs[2].second.find("alert_passwd(******, 6) -> true"), std::string::npos)
        << outputs[2].second;
    // More than five entries means at least three files were found beside the three captured
    // outputs.
    EXPECT_GT(outputs.size(), 5u);
    for (const auto& [where, text] : outputs) {
        for (const std::string& password : {kFirstPassword, kSecondPassword})
            EXPECT_EQ(text.find(password), std::string::npos) << password << " in " << where;
    }
    // The one allowed place does hold the new password.
    EXPECT_NE(ReadAll(WorkDir() / ".recorder" / "state").find("password=" + kSecondPassword),
              std::string::npos);
}

}  // namespace
