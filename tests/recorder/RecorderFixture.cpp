#include "tests/recorder/RecorderFixture.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "device/DravinProtocol.h"
#include "recorder/RecorderControl.h"
#include "recorder/StateCodec.h"
#include "recorder/StateStore.h"

namespace {

std::string MakeTempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "velmora-rec-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return {};
    return pattern;
}

}  // namespace

void RecorderFixture::SetUp() {
    m_dir = MakeTempDir();
    m_scratch = MakeTempDir();
    ASSERT_FALSE(m_dir.empty());
    ASSERT_FALSE(m_scratch.empty());
    setenv("VELMORA_RECORDER_DIR", m_dir.c_str(), 1);
}

void RecorderFixture::TearDown() {
    unsetenv("VELMORA_RECORDER_DIR");
    std::error_code ignored;
    std::filesystem::remove_all(m_dir, ignored);
    std::filesystem::remove_all(m_scratch, ignored);
}

RecorderFixture::ToolResult RecorderFixture::Tool(const std::vector<std::string>& args) const {
    std::vector<std::string> words = {VELMORA_RECORDER_TOOL};
    words.insert(words.end(), args.begin(), args.end());
    return ProgramRun::Execute(std::move(words), m_scratch + "/out", m_scratch + "/err");
}

void RecorderFixture::Control(const std::vector<std::string>& args) const {
    std::ostringstream out;
    std::ostringstream err;
    ASSERT_EQ(RecorderControl::Main(args, out, err), RecorderControl::kOk) << err.str();
}

RecorderState RecorderFixture::State() const {
    RecorderState state;
    EXPECT_TRUE(StateStore(m_dir).Read(state));
    return state;
}

std::vector<std::string> RecorderFixture::JournalEntries() const {
    std::vector<std::string> entries;
    std::istringstream lines(ReadFile(StateStore(m_dir).JournalPath()));
    for (std::string line; std::getline(lines, line);) {
        const size_t end = line.find("] ");
        entries.push_back(end == std::string::npos ? line : line.substr(end + 2));
    }
    return entries;
}

std::string RecorderFixture::LastJournalEntry() const {
    const auto entries = JournalEntries();
    return entries.empty() ? std::string() : entries.back();
}

void RecorderFixture::AttachAndLogin() const {
    Control({"attach"});
    ASSERT_TRUE(Open_Device());
    ASSERT_TRUE(Login(RecorderState::kDefaultPassword, 6));
}
