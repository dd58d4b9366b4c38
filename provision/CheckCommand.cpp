/*
 * Reads a profile, and a roster when a path is given, without touching any recorder. Both files
 * are loaded even when the first fails, so every input fault of both is printed before the run
 * answers BadInput. When both load, it prints each setting the profile gives, the time zone, the
 * clock and the firmware condition, then every roster row with its extra columns.
 */
#include "provision/CheckCommand.h"

#include <memory>
#include <ostream>

#include "device/ParamTable.h"
#include "provision/InputError.h"
#include "provision/ItemTexts.h"
#include "provision/Profile.h"
#include "provision/QuotedText.h"
#include "provision/Roster.h"

namespace {

// "Europe/Berlin, now UTC+1", "UTC-5".
std::string ZoneDescription(const Profile& profile, time_t now) {
    // Empty when the zone's offset now is not a whole number of hours.
    const auto hours = profile.ZoneHours(now);
    // A negative number already carries its minus sign, so "+" is added only for zero and up: 0
    // gives "UTC+0", -5 gives "UTC-5".
    const std::string offset =
        hours ? "UTC" + std::string(*hours < 0 ? "" : "+") + std::to_string(*hours) : "no whole-hour offset";
    // Without a zone name the offset stands alone.
    return profile.ZoneName().empty() ? offset : profile.ZoneName() + ", now " + offset;
}

}  // namespace

CheckCommand::CheckCommand(std::ostream& out, std::ostream& err, const ItemTexts& texts)
    : m_out(out), m_err(err), m_texts(texts) {}

ExitStatus CheckCommand::Run(const std::string& profilePath, const std::string& rosterPath,
                             time_t now) const {
    std::unique_ptr<Profile> profile;
    std::unique_ptr<Roster> roster;
    bool faults = false;
    try {
        profile = std::make_unique<Profile>(Profile::Load(profilePath, m_texts, now));
    } catch (const InputError& error) {
        m_err << error.what() << '\n';
        faults = true;
    }
    try {
        // An empty roster path means no roster, which is no fault.
        if (!rosterPath.empty()) roster = std::make_unique<Roster>(Roster::Load(rosterPath));
    } catch (const InputError& error) {
        m_err << error.what() << '\n';
        faults = true;
    }
    // Past this check profile is never null: a failed profile load always sets faults.
    if (faults) return ExitStatus::BadInput;
    PrintProfile(*profile, now);
    if (roster) PrintRoster(*roster);
    m_out << "OK: no recorder was touched.\n";
    return ExitStatus::Done;
}

void CheckCommand::PrintProfile(const Profile& profile, time_t now) const {
    m_out << "Every unit gets, from " << QuotedText::Escaped(profile.Path()) << ":\n";
    bool any = false;
    // Only rows the profile gives a value for are printed; the item's text, when ItemTexts has
    // one, follows in parentheses, as "name: 3 (text)".
    for (int row = 0; row < param::RowCount; ++row) {
        const auto& value = profile.Parameters()[static_cast<size_t>(row)];
        if (!value) continue;
        const std::string text = m_texts.Text(row, *value);
        m_out << "  " << param::kParams[static_cast<size_t>(row)].name << ": " << *value
              << (text.empty() ? "" : " (" + text + ")") << '\n';
        any = true;
    }
    if (profile.HasTimeZone()) {
        m_out << "  time zone: " << ZoneDescription(profile, now) << '\n';
        any = true;
    }
    if (profile.SetsClock()) {
        m_out << "  clock: set to the time " << (profile.HasTimeZone() ? "in that zone" : "of the PC")
              << '\n';
        any = true;
    }
    // any stays false only when no setting, zone or clock line was printed.
    if (!any) m_out << "  nothing: the profile changes no setting\n";
    // The firmware condition is printed even for a profile that changes nothing.
    if (profile.FirmwarePattern()) {
        m_out << "  only with firmware matching " << QuotedText::Of(*profile.FirmwarePattern()) << '\n';
    }
}

void CheckCommand::PrintRoster(const Roster& roster) const {
    // The row count picks "row" or "rows", so one row reads "(1 row)".
    m_out << "and the numbers of its row in " << QuotedText::Escaped(roster.Path()) << " ("
          << roster.Rows().size() << (roster.Rows().size() == 1 ? " row" : " rows") << "):\n";
    for (const Roster::Row& row : roster.Rows()) {
        m_out << "  line " << row.line << ": " << row.deviceNumber << "-" << row.officerNumber;
        const char* separator = "  ";
        // Extra columns with empty text are left out; the first shown one follows two spaces,
        // later ones a comma.
        for (const auto& [header, text] : row.extras) {
            if (text.empty()) continue;
            m_out << separator << QuotedText::Escaped(header) << ": " << QuotedText::Escaped(text);
            separator = ", ";
        }
        m_out << '\n';
    }
}
