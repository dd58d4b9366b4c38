/*
 * Checks one recorder's snapshot against a profile and, when given, its roster row, printing a
 * header line and then either OK or every difference. Compare collects differences in a fixed
 * order: parameters, firmware, time zone, clock, roster row. Each check returns an empty optional
 * when it finds nothing, and any difference makes the result Refused. The zone and clock checks
 * both read the recorder's zone hours, and the clock is judged in that zone, so a wrong zone is
 * reported once rather than again as clock drift.
 */
#include "provision/VerifyCommand.h"

#include <cstdlib>
#include <ostream>

#include "device/ParamTable.h"
#include "provision/Clock.h"
#include "provision/ClockText.h"
#include "provision/ItemTexts.h"
#include "provision/Profile.h"
#include "provision/QuotedText.h"
#include "provision/Roster.h"
#include "provision/ZoneChanges.h"
#include "session/Session.h"

namespace {

// Whole hours become seconds for clocktext::Offset, which takes seconds east of UTC.
std::string Offset(int hours) { return clocktext::Offset(hours * Clock::kSecondsPerHour); }

}  // namespace

VerifyCommand::VerifyCommand(std::ostream& out, const ItemTexts& texts) : m_out(out), m_texts(texts) {}

ExitStatus VerifyCommand::Compare(const Snapshot& snapshot, const Profile& profile, const Roster* roster,
                                  time_t now) const {
    m_out << "Recorder " << QuotedText::Escaped(snapshot.deviceNumber) << "-"
          << QuotedText::Escaped(snapshot.officerNumber) << ", firmware "
          << QuotedText::Escaped(snapshot.firmware) << '\n';
    std::vector<std::string> differences = ParameterDifferences(snapshot, profile);
    if (!profile.AcceptsFirmware(snapshot.firmware)) {
        differences.push_back("firmware " + QuotedText::Of(snapshot.firmware) + " does not match " +
                              QuotedText::Of(*profile.FirmwarePattern()));
    }
    // The roster check becomes an empty optional when no roster was given; empty entries add
    // nothing.
    for (const auto& difference :
         {ZoneDifference(snapshot, profile, now), ClockDifference(snapshot, profile, now),
          roster ? RowDifference(snapshot, *roster) : std::nullopt}) {
        if (difference) differences.push_back(*difference);
    }
    const std::string against = QuotedText::Escaped(profile.Path()) + (roster ? " and its roster row" : "");
    if (differences.empty()) {
        m_out << "OK: matches " << against << '\n';
        return ExitStatus::Done;
    }
    m_out << "DIFFERS from " << against << ":\n";
    for (const std::string& difference : differences) m_out << "  " << difference << '\n';
    return ExitStatus::Refused;
}

std::vector<std::string> VerifyCommand::ParameterDifferences(const Snapshot& snapshot,
                                                             const Profile& profile) const {
    std::vector<std::string> differences;
    for (size_t index = 0; index < param::RowCount; ++index) {
        const auto& target = profile.Parameters()[index];
        const auto& value = snapshot.values[index];
        if (!target) continue;
        const param::Param& param = param::kParams[index];
        // A parameter the profile leaves unset is not checked. An unread value counts as lacking,
        // as does a Second-group value equal to its param's count. Otherwise the target is
        // compared after conversion to uint32_t.
        if (!value || (param.group == param::Group::Second && *value == param.count)) {
            differences.push_back(std::string(param.name) + ": the recorder lacks it");
        } else if (*value != static_cast<uint32_t>(*target)) {
            differences.push_back(std::string(param.name) + " is " + Describe(index, *value) + ", not " +
                                  Describe(index, static_cast<uint32_t>(*target)));
        }
    }
    return differences;
}

std::optional<std::string> VerifyCommand::ZoneDifference(const Snapshot& snapshot, const Profile& profile,
                                                         time_t now) {
    if (!profile.HasTimeZone()) return std::nullopt;
    const auto wanted = profile.ZoneHours(now);
    if (!wanted) return "the profile's time zone has no whole-hour offset now";
    const auto held = Clock::RecorderZoneHours(snapshot);
    // wanted is known here, so a recorder with no zone always differs. A recorder still on the
    // zone's offset from before its last change gets the out-of-date wording; any other mismatch
    // gets the plain one.
    if (held == wanted) return std::nullopt;
    if (const auto missed = held ? ZoneChanges::Missed(profile, *held, now) : std::nullopt)
        return "time zone is " + Offset(*held) + ", " + *missed;
    return "time zone is " + (held ? Offset(*held) : std::string("unknown")) + ", not " + Offset(*wanted);
}

// Only a profile that sets the clock says what the recorder's clock should show.
// It is read in the recorder's own zone when it holds one: a zone that differs
// is told on its own.
std::optional<std::string> VerifyCommand::ClockDifference(const Snapshot& snapshot, const Profile& profile,
                                                          time_t now) {
    if (!profile.SetsClock()) return std::nullopt;
    const auto own = Clock::RecorderZoneHours(snapshot);
    // No hours are passed when the profile has no zone; with one, the recorder's own hours win,
    // falling back to the profile's hours now, which may also be empty.
    const auto hours = profile.HasTimeZone() ? (own ? own : profile.ZoneHours(now)) : std::nullopt;
    const Clock::Comparison clock = Clock::Compare(snapshot, hours);
    // An empty difference means the recorder's clock fields make no valid time.
    if (!clock.difference) return "clock is " + clocktext::Stamp(snapshot.clock) + ", not a valid time";
    // A clock 2 seconds off passes; one 3 seconds off is reported with its error and the reference
    // it was read against.
    if (std::llabs(*clock.difference) <= kClockToleranceSeconds) return std::nullopt;
    return "clock is " + clocktext::Error(*clock.difference) + " (" + clock.reference + ")";
}

std::optional<std::string> VerifyCommand::RowDifference(const Snapshot& snapshot, const Roster& roster) {
    const Roster::Row* row = roster.FindDevice(snapshot.deviceNumber);
    if (!row) {
        return "device number " + QuotedText::Of(snapshot.deviceNumber) + " is not in the roster " +
               QuotedText::Escaped(roster.Path());
    }
    // Officer numbers must match exactly; the roster line is named so the row can be found.
    if (row->officerNumber == snapshot.officerNumber) return std::nullopt;
    return "officer number is " + QuotedText::Of(snapshot.officerNumber) + ", not " + row->officerNumber +
           " (roster line " + std::to_string(row->line) + ")";
}

std::string VerifyCommand::Describe(size_t index, uint32_t value) const {
    // The number always shows, followed by the item's text in parentheses when ItemTexts has one
    // for this row and value.
    const std::string text = m_texts.Text(param::kParams[index].row, static_cast<int>(value));
    return std::to_string(value) + (text.empty() ? "" : " (" + text + ")");
}
