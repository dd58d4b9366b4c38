#pragma once

#include <array>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "device/ParamRanges.h"

class ItemTexts;

// A provisioning profile (TOML): which firmware is accepted, the recording
// parameters, and whether to set the clock and time zone. Every section and key
// is optional. Loading checks everything and throws one InputError listing
// every fault in line order, each with file, line and column.
class Profile {
public:
    static constexpr size_t kMaxBytes = 256 * 1024;
    // Tables, arrays and dotted key parts in one another; a profile uses two.
    static constexpr size_t kMaxNesting = 16;

    // Positions by parameter row; empty where the profile leaves the value as it is.
    using Values = std::array<std::optional<int>, param::RowCount>;

    // A zone name is resolved against the PC's zone files as of `now`.
    static Profile Load(const std::string& path, const ItemTexts& texts, time_t now);
    static Profile Parse(std::string_view text, const std::string& path, const ItemTexts& texts, time_t now);
    // A profile holding the given values and time zone, each item's text beside it.
    static std::string Write(const Values& values, std::optional<int> zoneHours, const ItemTexts& texts);

    const std::string& Path() const { return m_path; }
    const std::string& Sha256() const { return m_sha256; }
    bool AcceptsFirmware(const std::string& version) const;
    const std::optional<std::string>& FirmwarePattern() const { return m_firmware; }
    const Values& Parameters() const { return m_values; }
    bool SetsClock() const { return m_setClock; }
    bool HasTimeZone() const { return m_zoneHours || !m_zoneName.empty(); }
    // The zone's name; empty when the profile gives whole hours or no zone.
    const std::string& ZoneName() const { return m_zoneName; }
    // The time zone in whole hours, resolved at `when`; empty when the profile has
    // none or its zone no longer has a whole-hour offset.
    std::optional<int> ZoneHours(time_t when) const;

private:
    class Reader;

    std::string m_path;
    std::string m_sha256;
    std::optional<std::string> m_firmware;
    Values m_values;
    bool m_setClock = false;
    std::optional<int> m_zoneHours;
    std::string m_zoneName;
};
