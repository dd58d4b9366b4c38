/*
 * Gives each provisioning test a scratch folder, an environment pinned to it and an attached
 * virtual recorder, and builds velmora-provision command lines against files in that folder. SetUp
 * calls RecorderFixture::SetUp first, and TearDown undoes the environment and deletes the folder
 * before the base fixture is torn down. Program and ProgramWords put the audit log, store and
 * password file in the scratch folder, so AuditRecords and StorePath read what a run wrote.
 */
#include "tests/provision/ProvisionFixture.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>

void ProvisionFixture::SetUp() {
    RecorderFixture::SetUp();
    m_scratchFolder = std::make_unique<TempFolder>("velmora-prov");
    ASSERT_TRUE(m_scratchFolder->Made());
    m_scratch = m_scratchFolder->Path().string();
    unsetenv("VELMORA_PASSWORD");
    // The default store of a run that names none is the test's own.
    setenv("XDG_STATE_HOME", Scratch("state").c_str(), 1);
    unsetenv("NO_COLOR");
    Write("password", std::string(kPassword) + "\n");
    Control({"attach"});
}

void ProvisionFixture::TearDown() {
    unsetenv("XDG_STATE_HOME");
    m_scratchFolder.reset();
    RecorderFixture::TearDown();
}

std::string ProvisionFixture::Write(const std::string& name, const std::string& text) const {
    const std::string path = Scratch(name);
    // Private, as a password file must be; the other files do not mind.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    EXPECT_GE(fd, 0) << path;
    // open applies its mode only when it creates the file, and the umask can narrow it, so fchmod
    // also sets 0600 on a file being overwritten.
    EXPECT_EQ(fchmod(fd, 0600), 0) << path;
    EXPECT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size())) << path;
    close(fd);
    return path;
}

std::vector<nlohmann::json> ProvisionFixture::AuditRecords() const {
    std::vector<nlohmann::json> records;
    std::istringstream lines(ReadFile(AuditPath()));
    // Each line must be one JSON value; a line that fails to parse throws out of the test.
    for (std::string line; std::getline(lines, line);) records.push_back(nlohmann::json::parse(line));
    return records;
}

std::vector<std::string> ProvisionFixture::ProgramWords(const std::vector<std::string>& args) const {
    std::vector<std::string> words = {
        VELMORA_PROVISION,       "--lang",          VELMORA_DEMO_LANG,  "--audit", AuditPath(), "--store",
        "sqlite:" + StorePath(), "--password-file", Scratch("password")};
    words.insert(words.end(), args.begin(), args.end());
    return words;
}

ProvisionFixture::Run ProvisionFixture::Program(const std::vector<std::string>& args) const {
    return ProgramRun::Execute(ProgramWords(args), Scratch("out"), Scratch("err"));
}
