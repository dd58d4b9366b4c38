/*
 * Gives each test a fresh recorder folder and a scratch folder and points VELMORA_RECORDER_DIR at
 * the recorder folder. Tool runs the built control program as a separate process, and Control
 * calls the same control code in-process and asserts it succeeded. State and the journal helpers
 * read what StateStore keeps in that folder.
 */
#include "tests/recorder/RecorderFixture.h"

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "device/DravinProtocol.h"
#include "recorder/RecorderControl.h"
#include "recorder/StateCodec.h"
#include "recorder/StateStore.h"

void RecorderFixture::SetUp() {
    m_recorderFolder = std::make_unique<TempFolder>("velmora-rec");
    m_scratch = std::make_unique<TempFolder>("velmora-rec-scratch");
    // A failing assert returns from SetUp before the variable is set.
    ASSERT_TRUE(m_recorderFolder->Made());
    ASSERT_TRUE(m_scratch->Made());
    m_dir = m_recorderFolder->Path().string();
    setenv("VELMORA_RECORDER_DIR", m_dir.c_str(), 1);
}

void RecorderFixture::TearDown() {
    // The variable is unset before the folders are destroyed, so nothing later is pointed at a
    // removed path.
    unsetenv("VELMORA_RECORDER_DIR");
    m_scratch.reset();
    m_recorderFolder.reset();
}

RecorderFixture::ToolResult RecorderFixture::Tool(const std::vector<std::string>& args) const {
    std::vector<std::string> words = {VELMORA_RECORDER_TOOL};
    words.insert(words.end(), args.begin(), args.end());
    const std::filesystem::path& scratch = m_scratch->Path();
    // Standard output and error go to files in the scratch folder and are captured into the
    // result; each call reuses the same two files.
    return ProgramRun::Execute(std::move(words), (scratch / "out").string(), (scratch / "err").string());
}

void RecorderFixture::Control(const std::vector<std::string>& args) const {
    std::ostringstream out;
    std::ostringstream err;
    // An assert here ends only this helper; the calling test continues after the recorded failure.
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
        // Each line's text up to and including "] " is dropped. A line without that marker is kept
        // whole.
        const size_t end = line.find("] ");
        entries.push_back(end == std::string::npos ? line : line.substr(end + 2));
    }
    return entries;
}

std::string RecorderFixture::LastJournalEntry() const {
    const auto entries = JournalEntries();
    return entries.empty() ? std::string() : entries.back();
}

// Uses the default password with length 6, and reopens the device before logging in.
void RecorderFixture::AttachAndLogin() const {
    Control({"attach"});
    ASSERT_TRUE(Open_Device());
    ASSERT_TRUE(Login(RecorderState::kDefaultPassword, 6));
}
