/*
 * Reads a TOML provisioning profile into a Profile and writes one back from values. Parse records
 * the path and the SHA-256 of the exact text, and rejects nesting deeper than kMaxNesting before
 * the TOML library sees the text. It then parses and hands the table to Reader, which walks each
 * section's keys and gathers every fault in a FaultList. ThrowIfAny runs only after the whole
 * walk, so one error lists every fault. Parameter values are kept as positions by row, whether
 * they were given as numbers or as item texts, and Write emits the [parameters] and [clock] shape
 * that Reader accepts.
 */
#include "provision/Profile.h"

#include <fnmatch.h>
#include <nettle/sha2.h>

#include <toml++/toml.h>

#include <cstdio>
#include <functional>
#include <map>
#include <sstream>

#include "device/ParamTable.h"
#include "provision/Clock.h"
#include "provision/FaultList.h"
#include "provision/InputError.h"
#include "provision/ItemTexts.h"
#include "provision/QuotedText.h"
#include "provision/TomlNesting.h"
#include "provision/UserFile.h"

namespace {

// The digest is taken over the raw bytes before any parsing; its 32 bytes become 64 lowercase hex
// characters.
std::string Sha256Hex(std::string_view bytes) {
    sha256_ctx context;
    sha256_init(&context);
    sha256_update(&context, bytes.size(), reinterpret_cast<const uint8_t*>(bytes.data()));
    uint8_t digest[SHA256_DIGEST_SIZE];
    sha256_digest(&context, sizeof digest, digest);
    std::string hex;
    char pair[3];
    for (uint8_t byte : digest) {
        // pair holds two hex digits and the terminator that snprintf writes.
        std::snprintf(pair, sizeof pair, "%02x", byte);
        hex += pair;
    }
    return hex;
}

// The list parameters the recorder keeps; the time zone has its own key under [clock].
const param::Param* ListParam(std::string_view name) {
    const param::Param* found = param::FindParam(name);
    // A parameter whose row equals RowCount has no place in the per-row values, so it counts as
    // not found here.
    return found && found->row != param::RowCount ? found : nullptr;
}

}  // namespace

// Walks the parsed document; every fault names the place of the key or value
// and the reading goes on, so that all of them are told at once.
class Profile::Reader {
public:
    Reader(Profile& profile, const ItemTexts& texts, time_t now, FaultList& faults)
        : m_profile(profile), m_texts(texts), m_now(now), m_faults(faults) {}

    void Read(const toml::table& document) {
        using Section = void (Reader::*)(const std::string&, const toml::node&);
        // std::less<> lets find take the key's string_view without building a std::string.
        static const std::map<std::string, Section, std::less<>> kSections = {
            {"recorder", &Reader::Recorder},
            {"parameters", &Reader::Parameter},
            {"clock", &Reader::ClockKey},
        };
        for (const auto& [key, node] : document) {
            const auto section = kSections.find(key.str());
            const toml::table* table = node.as_table();
            // An unknown section name, and a known name that is not a table, are both faults, and
            // their contents are skipped.
            if (section == kSections.end()) {
                Fault(key.source(), "unknown section " + QuotedText::Of(key.str()) +
                                        "; a profile has [recorder], [parameters] and [clock]");
            } else if (!table) {
                Fault(node.source(), "\"" + std::string(key.str()) + "\" must be a section");
            } else {
                for (const auto& [name, value] : *table) {
                    // m_key must be set before the handler runs, because UnknownKey and the
                    // time-zone fault take their place from the key rather than from the value.
                    m_key = &name;
                    (this->*section->second)(std::string(name.str()), value);
                }
            }
        }
    }

private:
    void Fault(const toml::source_region& where, const std::string& what) const {
        m_faults.Add(where.begin.line, where.begin.column, what);
    }
    void UnknownKey(const std::string& name, const std::string& choices) const {
        Fault(m_key->source(), "unknown key " + QuotedText::Of(name) + "; " + choices);
    }

    void Recorder(const std::string& name, const toml::node& value) {
        if (name != "firmware") return UnknownKey(name, "[recorder] takes firmware");
        const auto* text = value.as_string();
        if (!text) return Fault(value.source(), "firmware must be a text (a pattern such as \"VR-1.*\")");
        m_profile.m_firmware = text->get();
    }

    void Parameter(const std::string& name, const toml::node& value) {
        // The time zone is in the parameter table too, but [parameters] refuses it and points to
        // [clock].
        if (name == param::kParams[param::kTimezoneIndex].name) {
            return Fault(m_key->source(), name +
                                              ": the time zone is set under [clock] as time_zone "
                                              "(a zone name such as \"Europe/Berlin\", or whole hours)");
        }
        const param::Param* found = ListParam(name);
        if (!found) return UnknownKey(name, "[parameters] takes " + ParameterNames());
        const int row = found->row;
        const auto count = static_cast<int>(found->count);
        std::optional<int> position;
        if (const auto* number = value.as_integer()) {
            // A number counts only from 0 to count-1; for a row of 3 items, both 3 and -1 are
            // faults.
            if (number->get() >= 0 && number->get() < count) position = static_cast<int>(number->get());
            if (!position) {
                return Fault(value.source(), name + ": " + std::to_string(number->get()) +
                                                 " is not a position; " + Choices(row, count));
            }
        } else if (const auto* text = value.as_string()) {
            position = m_texts.Position(row, text->get());
            // A text can match in any language and ignores case, and a match at or beyond count is
            // still refused.
            if (!position || *position >= count) {
                return Fault(value.source(), name + ": " + QuotedText::Of(text->get()) + " is not an item" +
                                                 (m_texts.Empty() ? " (" + m_texts.Absence() + ")" : "") +
                                                 "; " + Choices(row, count));
            }
        } else {
            return Fault(value.source(),
                         name + " must be a position or an item text; " + Choices(row, count));
        }
        m_profile.m_values[static_cast<size_t>(row)] = position;
    }

    // "choose 0 Off or 1 On": every position with its text in the selected language.
    std::string Choices(int row, int count) const {
        std::string choices = "choose ";
        for (int position = 0; position < count; ++position) {
            // For count 3 this gives "choose 0 A, 1 B or 2 C"; a position that has no text in the
            // selected language shows only its number.
            if (position > 0) choices += position + 1 == count ? " or " : ", ";
            choices += std::to_string(position);
            const std::string text = m_texts.Text(row, position);
            if (!text.empty()) choices += " " + text;
        }
        return choices;
    }

    static std::string ParameterNames() {
        std::string names;
        for (const param::Param& param : param::kParams) {
            // Uses the same filter as Parameter, so the names offered are listed in table order.
            if (!ListParam(param.name)) continue;
            names += (names.empty() ? "" : ", ") + std::string(param.name);
        }
        return names;
    }

    void ClockKey(const std::string& name, const toml::node& value) {
        if (name == "set") {
            const auto* flag = value.as_boolean();
            if (!flag) return Fault(value.source(), "set must be true or false");
            m_profile.m_setClock = flag->get();
        } else if (name == "time_zone") {
            TimeZone(value);
        } else {
            UnknownKey(name, "[clock] takes set and time_zone");
        }
    }

    void TimeZone(const toml::node& value) {
        if (const auto* hours = value.as_integer()) {
            if (hours->get() < Clock::kMinZoneHours || hours->get() > Clock::kMaxZoneHours) {
                return Fault(value.source(), "time_zone in hours must be from -12 to 12");
            }
            // Whole hours are kept as given and need no zone files.
            m_profile.m_zoneHours = static_cast<int>(hours->get());
        } else if (const auto* zone = value.as_string()) {
            std::string problem;
            // A name is resolved here against `now` only to check it. The name itself is stored,
            // and ZoneHours resolves it again at the time of use.
            if (!Clock::ZoneHours(zone->get(), m_now, problem)) return Fault(value.source(), problem);
            m_profile.m_zoneName = zone->get();
        } else {
            Fault(value.source(), "time_zone must be a zone name or whole hours from -12 to 12");
        }
    }

    Profile& m_profile;
    const ItemTexts& m_texts;
    time_t m_now;
    FaultList& m_faults;
    // Points at the key being handled, and is meaningful only inside Read's inner loop.
    const toml::key* m_key = nullptr;
};

Profile Profile::Load(const std::string& path, const ItemTexts& texts, time_t now) {
    return Parse(UserFile::Read(path, kMaxBytes), path, texts, now);
}

Profile Profile::Parse(std::string_view text, const std::string& path, const ItemTexts& texts, time_t now) {
    Profile profile;
    profile.m_path = path;
    profile.m_sha256 = Sha256Hex(text);
    FaultList faults(path);
    // The text is checked before parsing, so deeply nested input never reaches the TOML parser;
    // this fault throws at once and alone.
    if (const auto deep = TomlNesting::FirstBeyond(text, kMaxNesting)) {
        faults.Add(deep->line, deep->column,
                   "nested deeper than " + std::to_string(kMaxNesting) + " levels; a profile needs two");
        faults.ThrowIfAny();
    }
    toml::table document;
    try {
        document = toml::parse(text, path);
    } catch (const toml::parse_error& error) {
        // A syntax error throws at once, with the parser's line and column, since nothing after it
        // can be walked.
        throw InputError::At(path, error.source().begin.line, error.source().begin.column,
                             std::string(error.description()));
    }
    Reader(profile, texts, now, faults).Read(document);
    faults.ThrowIfAny();
    return profile;
}

bool Profile::AcceptsFirmware(const std::string& version) const {
    // With no pattern every version is accepted; otherwise the match is shell-style, so "VR-1.*"
    // accepts "VR-1.4" but not "VR-2.0".
    return !m_firmware || fnmatch(m_firmware->c_str(), version.c_str(), 0) == 0;
}

std::optional<int> Profile::ZoneHours(time_t when) const {
    // Without a name the result is the whole hours, or empty. A name is resolved at `when` and is
    // empty when Clock::ZoneHours gives no offset.
    if (m_zoneName.empty()) return m_zoneHours;
    std::string problem;
    return Clock::ZoneHours(m_zoneName, when, problem);
}

std::string Profile::Write(const Values& values, std::optional<int> zoneHours, const ItemTexts& texts) {
    std::ostringstream out;
    out << "[parameters]\n";
    for (int row = 0; row < param::RowCount; ++row) {
        const auto& value = values[static_cast<size_t>(row)];
        if (!value) continue;
        // The position is what gets written, and the selected language's text appears only as a
        // comment, so reading the output back does not depend on the language.
        out << param::kRanges[row].name << " = " << *value;
        const std::string text = texts.Text(row, *value);
        if (!text.empty()) out << "  # " << text;
        out << "\n";
    }
    // Only whole hours are written here; a zone name has no place in this output.
    if (zoneHours) out << "\n[clock]\ntime_zone = " << *zoneHours << "\n";
    return out.str();
}
