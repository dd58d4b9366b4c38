#pragma once

#include <ctime>
#include <iosfwd>
#include <string>

#include "provision/ExitStatus.h"

class ItemTexts;
class Profile;
class Roster;

// `velmora-provision check`: reads a profile, and a roster where one is given,
// without any recorder, and prints what a unit would get; or every fault of
// both files, and exit status 2.
class CheckCommand {
public:
    CheckCommand(std::ostream& out, std::ostream& err, const ItemTexts& texts);

    ExitStatus Run(const std::string& profilePath, const std::string& rosterPath, time_t now) const;

private:
    void PrintProfile(const Profile& profile, time_t now) const;
    void PrintRoster(const Roster& roster) const;

    std::ostream& m_out;
    std::ostream& m_err;
    const ItemTexts& m_texts;
};
