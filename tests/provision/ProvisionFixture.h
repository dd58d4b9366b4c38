#pragma once

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

#include "tests/recorder/RecorderFixture.h"
#include "tests/support/TempFolder.h"

// A fresh virtual recorder (attached), a scratch folder for the profile, roster,
// password files and audit log, and ways to run velmora-provision on them: the
// real program in a child process, or its engine in this process.
class ProvisionFixture : public RecorderFixture {
protected:
    static constexpr char kPassword[] = "000000";

    using Run = ProgramRun;

    void SetUp() override;
    void TearDown() override;

    std::string Scratch(const std::string& name) const { return m_scratch + "/" + name; }
    // Writes a file into the scratch folder, readable and writable by its owner
    // only, and answers its path.
    std::string Write(const std::string& name, const std::string& text) const;
    std::string AuditPath() const { return Scratch("audit/audit.jsonl"); }
    std::string StorePath() const { return Scratch("store/station.db"); }
    std::vector<nlohmann::json> AuditRecords() const;

    // velmora-provision with --lang, --audit, --store and --password-file added before args.
    Run Program(const std::vector<std::string>& args) const;
    // The words Program runs, for tests that start it themselves.
    std::vector<std::string> ProgramWords(const std::vector<std::string>& args) const;

private:
    std::unique_ptr<TempFolder> m_scratchFolder;
    std::string m_scratch;
};
