/*
 * Maps each named memory field to a getter and a setter, built once into a table whose order is
 * the file order. Serialise writes every field and then the fail., ignore. and delay. lines. Parse
 * feeds each "name=value" line back through SetField with fromFile true, which also opens up the
 * attach bookkeeping and the test-control lines. The control tool calls the same SetField with
 * fromFile false, and Describe renders the same table for people.
 */
#include "recorder/StateCodec.h"

#include <cstdio>
#include <functional>
#include <map>

#include "recorder/NumberText.h"
#include "recorder/RecorderFunctions.h"
#include "recorder/TextEscape.h"

namespace {

using Getter = std::function<std::string(const RecorderState&)>;
using Setter = std::function<bool(RecorderState&, std::string_view, std::string*)>;

// fileOnly fields can be set only while reading the file; secret fields are masked by Describe.
struct Field {
    std::string name;
    bool fileOnly;
    bool secret;
    Getter get;
    Setter set;
};

// error may be null, as when Parse discards messages.
bool Fail(std::string* error, const std::string& message) {
    if (error) *error = message;
    return false;
}

// Stored raw as the recorder would hold it: a negative number keeps its bits.
bool ParseRawUint32(std::string_view text, uint32_t& out) {
    int64_t wide = 0;
    // The accepted range runs from INT32_MIN to UINT32_MAX, so "-1" is stored as 4294967295 and
    // "4294967296" is refused.
    if (!numbertext::Parse(text, wide) || wide < INT32_MIN || wide > UINT32_MAX) return false;
    out = static_cast<uint32_t>(wide);
    return true;
}

Field TextField(const char* name, std::string RecorderState::*member, bool secret) {
    return {name, false, secret, [member](const RecorderState& s) { return s.*member; },
            [member](RecorderState& s, std::string_view v, std::string* error) {
                // Text longer than kMaxTextBytes leaves the field with its old text.
                if (v.size() > StateCodec::kMaxTextBytes) return Fail(error, "text too long");
                s.*member = std::string(v);
                return true;
            }};
}

template <typename T>
Field NumberField(const char* name, T RecorderState::*member, bool fileOnly) {
    return {name, fileOnly, false, [member](const RecorderState& s) { return std::to_string(s.*member); },
            [member](RecorderState& s, std::string_view v, std::string* error) {
                T value{};
                // numbertext::Parse uses the member's own type, so a negative or out-of-range
                // value for an unsigned member is refused.
                if (!numbertext::Parse(v, value)) return Fail(error, "not a number: " + std::string(v));
                s.*member = value;
                return true;
            }};
}

// ref is a generic accessor, [](auto& s) -> auto& { ... }, so that the same
// lambda serves the const reader and the writer.
template <typename Ref>
Field FlagField(std::string name, Ref ref, bool fileOnly) {
    return {std::move(name), fileOnly, false,
            [ref](const RecorderState& s) { return std::string(ref(s) ? "1" : "0"); },
            [ref](RecorderState& s, std::string_view v, std::string* error) {
                // Only the exact texts "0" and "1" are accepted; "true" or "01" are refused.
                if (v != "0" && v != "1") return Fail(error, "expected 0 or 1");
                ref(s) = v == "1";
                return true;
            }};
}

template <typename Ref>
Field RawField(std::string name, Ref ref) {
    return {std::move(name), false, false, [ref](const RecorderState& s) { return std::to_string(ref(s)); },
            [ref](RecorderState& s, std::string_view v, std::string* error) {
                // ParseRawUint32 writes the member only on success, so a refused text leaves it
                // unchanged.
                if (!ParseRawUint32(v, ref(s))) {
                    return Fail(error, "not a 32-bit number: " + std::string(v));
                }
                return true;
            }};
}

std::string ClockText(const RecorderState& s) {
    // Gives "none" while the clock runs; a frozen clock is written as six space-separated numbers.
    if (!s.clockRaw) return "none";
    const auto& c = *s.clockRaw;
    return std::to_string(c[0]) + " " + std::to_string(c[1]) + " " + std::to_string(c[2]) + " " +
           std::to_string(c[3]) + " " + std::to_string(c[4]) + " " + std::to_string(c[5]);
}

bool SetClock(RecorderState& s, std::string_view v, std::string* error) {
    if (v == "none") {
        s.clockRaw.reset();
        return true;
    }
    RecorderState::Clock clock{};
    size_t part = 0;
    // Splits on single spaces and skips empty words, so "2050 1 2 3 4 5" sets all six parts. Fewer
    // than six numbers, or any non-number, falls through to the error and leaves clockRaw as it
    // was. The values are not range-checked here, so "2050 13 40 0 0 0" is accepted.
    while (!v.empty()) {
        const size_t space = v.find(' ');
        const std::string_view word = v.substr(0, space);
        v = space == std::string_view::npos ? std::string_view() : v.substr(space + 1);
        if (word.empty()) continue;
        if (part == clock.size() || !numbertext::Parse(word, clock[part])) break;
        ++part;
        // Accepts only when the sixth number was the last text, so an extra word refuses the whole
        // value.
        if (part == clock.size() && v.empty()) {
            s.clockRaw = clock;
            return true;
        }
    }
    return Fail(error, "expected \"none\" or six numbers: year month day hour minute second");
}

// The order here is the file and status order: the fixed fields, then one raw field per parameter
// row the recorder holds, then the timezone, then a "<row>_supported" flag for each row that can
// be missing.
std::vector<Field> BuildFields() {
    std::vector<Field> fields = {
        FlagField(
            "attached", [](auto& s) -> auto& { return s.attached; }, true),
        NumberField("generation", &RecorderState::generation, true),
        NumberField("event_seq", &RecorderState::eventSeq, true),
        TextField("password", &RecorderState::password, true),
        TextField("id_text", &RecorderState::idText, false),
        TextField("firmware_version", &RecorderState::firmwareVersion, false),
        NumberField("clock_offset_ms", &RecorderState::clockOffsetMs, false),
        {"clock", false, false, ClockText, SetClock},
    };
    for (int row = 0; row < param::RowCount; ++row) {
        if (!param::kRanges[row].onRecorder) continue;
        fields.push_back(RawField(
            param::kRanges[row].name, [index = static_cast<std::size_t>(row)](auto& s) -> auto& {
                return s.params[index];
            }));
    }
    fields.push_back(RawField(
        "timezone", [](auto& s) -> auto& { return s.timezone; }));
    for (int row = 0; row < param::RowCount; ++row) {
        if (!recorder::CanBeUnsupported(row)) continue;
        fields.push_back(FlagField(
            std::string(param::kRanges[row].name) + "_supported",
            [index = static_cast<std::size_t>(row)](auto& s) -> auto& { return s.supported[index]; }, false));
    }
    return fields;
}

const std::vector<Field>& Fields() {
    // Built on first use and shared by every later call.
    static const std::vector<Field> fields = BuildFields();
    return fields;
}

constexpr std::string_view kFailPrefix = "fail.";
constexpr std::string_view kIgnorePrefix = "ignore.";
constexpr std::string_view kDelayPrefix = "delay.";

using Counts = std::map<std::string, int64_t> RecorderState::*;

// The test controls counted in calls, by the prefix of their lines.
struct CountedControl {
    std::string_view prefix;
    Counts counts;
    bool changingFunctionsOnly;  // only a call that stores something can be ignored
};

// Delay is not listed here: it counts milliseconds, not calls, and is handled after the loop in
// SetControl.
constexpr CountedControl kCountedControls[] = {
    {kFailPrefix, &RecorderState::faults, false},
    {kIgnorePrefix, &RecorderState::ignores, true},
};

bool IsControl(std::string_view name) {
    return name.starts_with(kFailPrefix) || name.starts_with(kIgnorePrefix) || name.starts_with(kDelayPrefix);
}

std::string CountText(int64_t count) {
    // Only Describe shows kFailAlways as "always"; Serialise keeps the number, which SetControl
    // accepts back.
    return count == RecorderState::kFailAlways ? "always" : std::to_string(count);
}

// Fault, ignore and delay lines of the file: "fail.<function>=<count>",
// "ignore.<function>=<count>", "delay.<function>=<ms>".
bool SetControl(RecorderState& s, std::string_view name, std::string_view value) {
    for (const CountedControl& control : kCountedControls) {
        if (!name.starts_with(control.prefix)) continue;
        const std::string_view function = name.substr(control.prefix.size());
        const recorder::FunctionInfo* info = recorder::FindFunction(function);
        int64_t count = 0;
        // Refused: an unknown function, an ignore for a function that stores nothing (such as
        // "ignore.get_id"), a count that is not a number, or a count below 1 other than
        // kFailAlways.
        if (!info || (control.changingFunctionsOnly && !info->changesMemory) ||
            !numbertext::Parse(value, count) || (count < 1 && count != RecorderState::kFailAlways)) {
            return false;
        }
        (s.*control.counts)[std::string(function)] = count;
        return true;
    }
    // Reached only for a "delay." name, since SetField calls this only after IsControl matched and
    // the loop has handled the other two prefixes.
    const std::string_view function = name.substr(kDelayPrefix.size());
    uint32_t ms = 0;
    // A delay of 0 is never stored; Change erases the entry instead.
    if (!recorder::FindFunction(function) || !numbertext::Parse(value, ms) || ms == 0) return false;
    s.delays[std::string(function)] = ms;
    return true;
}

}  // namespace

bool StateCodec::SetField(RecorderState& state, std::string_view name, std::string_view value, bool fromFile,
                          std::string* error) {
    // Control lines are read only from the file, so with fromFile false a name such as
    // "fail.Login" is reported as an unknown field.
    if (fromFile && IsControl(name)) {
        return SetControl(state, name, value);
    }
    for (const Field& field : Fields()) {
        if (field.name != name) continue;
        if (field.fileOnly && !fromFile) {
            return Fail(error, "field " + field.name + " is not settable (use attach or detach)");
        }
        return field.set(state, value, error);
    }
    return Fail(error, "unknown field: " + std::string(name));
}

RecorderState StateCodec::Parse(std::string_view text) {
    RecorderState state;
    // Anything past kMaxFileBytes is ignored, even if that cuts a line at the limit.
    text = text.substr(0, kMaxFileBytes);
    while (!text.empty()) {
        const size_t eol = text.find('\n');
        const std::string_view line = text.substr(0, eol);
        text = eol == std::string_view::npos ? std::string_view() : text.substr(eol + 1);
        const size_t eq = line.find('=');
        // Blank lines, '#' comments and lines without '=' are skipped. The name ends at the first
        // '=', so the value may itself contain '='.
        if (line.empty() || line[0] == '#' || eq == std::string_view::npos) continue;
        // Errors are discarded: a refused line leaves its field at the default, or at the value
        // from an earlier line with the same name.
        SetField(state, line.substr(0, eq), textescape::Unescape(line.substr(eq + 1)), true, nullptr);
    }
    return state;
}

std::string StateCodec::Serialise(const RecorderState& state) {
    std::string out = "# velmora virtual recorder memory\n";
    for (const Field& field : Fields()) {
        out += field.name + "=" + textescape::Escape(field.get(state)) + "\n";
    }
    for (const CountedControl& control : kCountedControls) {
        for (const auto& [function, count] : state.*control.counts) {
            out += std::string(control.prefix) + function + "=" + std::to_string(count) + "\n";
        }
    }
    for (const auto& [function, ms] : state.delays) {
        out += std::string(kDelayPrefix) + function + "=" + std::to_string(ms) + "\n";
    }
    return out;
}

std::vector<std::string> StateCodec::SettableFields() {
    std::vector<std::string> names;
    for (const Field& field : Fields()) {
        if (!field.fileOnly) names.push_back(field.name);
    }
    return names;
}

std::vector<std::pair<std::string, std::string>> StateCodec::Describe(const RecorderState& state) {
    std::vector<std::pair<std::string, std::string>> rows;
    for (const Field& field : Fields()) {
        // The password shows as kMask; every other value is escaped as it is in the file.
        rows.emplace_back(field.name, field.secret ? kMask : textescape::Escape(field.get(state)));
    }
    for (const CountedControl& control : kCountedControls) {
        for (const auto& [function, count] : state.*control.counts) {
            rows.emplace_back(std::string(control.prefix) + function, CountText(count));
        }
    }
    for (const auto& [function, ms] : state.delays) {
        rows.emplace_back(std::string(kDelayPrefix) + function, std::to_string(ms) + " ms");
    }
    return rows;
}
