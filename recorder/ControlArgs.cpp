/*
 * Parses the control tool's words into a ControlCommand. The verb is looked up in a table holding
 * its kind and argument-count bounds. Once the count fits, the command is reset and the verb's own
 * checks run: a settable field for set, a known function for fail and delay, a memory-changing
 * function for ignore, and a count or millisecond value in range. Usage builds the help text,
 * taking the settable fields from StateCodec.
 */
#include "recorder/ControlArgs.h"

#include <algorithm>

#include "recorder/NumberText.h"
#include "recorder/RecorderFunctions.h"
#include "recorder/RecorderState.h"
#include "recorder/StateCodec.h"

namespace {

using Kind = ControlCommand::Kind;

// A verb's name, the command kind it makes, and the fewest and most words it takes after itself.
struct Verb {
    const char* name;
    Kind kind;
    size_t minArgs;
    size_t maxArgs;
};

constexpr Verb kVerbs[] = {
    {"help", Kind::Help, 0, 0},     {"attach", Kind::Attach, 0, 0}, {"detach", Kind::Detach, 0, 0},
    {"status", Kind::Status, 0, 0}, {"set", Kind::Set, 2, 2},       {"fail", Kind::Fail, 1, 2},
    {"ignore", Kind::Ignore, 1, 2}, {"delay", Kind::Delay, 2, 2},   {"journal", Kind::Journal, 0, 0},
    {"reset", Kind::Reset, 0, 0},
};

// once is 1, always is RecorderState::kFailAlways and clear is 0; any other word must be a whole
// count from 1 to kMaxCount, so 0 must be spelled clear. For example, "fail Login 3" gives count
// 3, and "fail Login 0" is refused.
bool ParseCountMode(const std::string& verb, const std::string& mode, int64_t& count, std::string& error) {
    if (mode == "once") {
        count = 1;
    } else if (mode == "always") {
        count = RecorderState::kFailAlways;
    } else if (mode == "clear") {
        count = 0;
    } else if (!numbertext::Parse(mode, count) || count < 1 || count > ControlArgs::kMaxCount) {
        error = verb + ": expected once, always, clear or a count from 1 to " +
                std::to_string(ControlArgs::kMaxCount) + ", not '" + mode + "'";
        return false;
    }
    return true;
}

bool CheckFunction(const std::string& name, std::string& error) {
    if (recorder::FindFunction(name)) return true;
    error = "unknown function '" + name + "' (see 'velmora-recorder help')";
    return false;
}

// A function whose calls may change the recorder's memory; only those can be ignored.
bool CheckChangingFunction(const std::string& name, std::string& error) {
    if (!CheckFunction(name, error)) return false;
    // CheckFunction has just found this name, so the lookup here finds it again.
    if (recorder::FindFunction(name)->changesMemory) return true;
    error = "ignore: " + name + " stores nothing; only functions that change the recorder can be ignored";
    return false;
}

// Relies on Parse having checked the word count against kVerbs, so rest[0] and, for set and delay,
// rest[1] exist.
bool ParseVerbArgs(const std::vector<std::string>& rest, ControlCommand& command, std::string& error) {
    switch (command.kind) {
    case Kind::Set: {
        const auto fields = StateCodec::SettableFields();
        if (std::find(fields.begin(), fields.end(), rest[0]) == fields.end()) {
            error = "set: unknown field '" + rest[0] + "' (see 'velmora-recorder help')";
            return false;
        }
        command.field = rest[0];
        command.value = rest[1];
        return true;
    }
    case Kind::Fail:
        // The function name is stored before it is checked, so after a false return the command
        // may still hold it; only the return value and error tell the outcome.
        command.function = rest[0];
        return CheckFunction(rest[0], error) &&
               ParseCountMode("fail", rest.size() > 1 ? rest[1] : "once", command.count, error);
    case Kind::Ignore:
        command.function = rest[0];
        return CheckChangingFunction(rest[0], error) &&
               ParseCountMode("ignore", rest.size() > 1 ? rest[1] : "once", command.count, error);
    case Kind::Delay:
        command.function = rest[0];
        if (!CheckFunction(rest[0], error)) return false;
        // 0 is accepted and clears the delay; anything above kMaxDelayMs is refused.
        if (!numbertext::Parse(rest[1], command.delayMs) || command.delayMs > ControlArgs::kMaxDelayMs) {
            error = "delay: expected milliseconds from 0 to " + std::to_string(ControlArgs::kMaxDelayMs) +
                    ", not '" + rest[1] + "'";
            return false;
        }
        return true;
    // Verbs that take no words need no further checks.
    default:
        return true;
    }
}

}  // namespace

bool ControlArgs::Parse(const std::vector<std::string>& args, ControlCommand& command, std::string& error) {
    if (args.empty()) {
        error = "no command given";
        return false;
    }
    const std::string& word = args[0];
    // The help flags give the default command, whose kind is Help, and ignore any further words.
    if (word == "-h" || word == "--help") {
        command = {};
        return true;
    }
    const auto verb =
        std::find_if(std::begin(kVerbs), std::end(kVerbs), [&](const Verb& v) { return word == v.name; });
    if (verb == std::end(kVerbs)) {
        error = "unknown command '" + word + "'";
        return false;
    }
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    // For example, "set clock" gives one word where set needs two, and is refused before any field
    // is checked.
    if (rest.size() < verb->minArgs || rest.size() > verb->maxArgs) {
        error = std::string(verb->name) + ": wrong number of arguments";
        return false;
    }
    // Reset first, so fields left from an earlier use of the same command do not linger.
    command = {};
    command.kind = verb->kind;
    return ParseVerbArgs(rest, command, error);
}

std::string ControlArgs::Usage() {
    std::string fields;
    // Each settable field gets a leading space, so the whole list follows "Fields:" on one line.
    for (const std::string& name : StateCodec::SettableFields()) fields += " " + name;
    return "Usage: velmora-recorder <command>\n"
           "Controls the virtual recorder whose memory lives in $VELMORA_RECORDER_DIR\n"
           "(else $XDG_STATE_HOME/velmora-recorder, else ~/.local/state/velmora-recorder).\n"
           "\n"
           "Commands:\n"
           "  attach                      plug the recorder in\n"
           "  detach                      pull it out (voids every open session)\n"
           "  status                      show all of its memory\n"
           "  set <field> <value>         store a raw value, in range or not\n"
           "  fail <function> [once|N|always|clear]\n"
           "                              make the next call(s) of a function answer false\n"
           "  ignore <function> [once|N|always|clear]\n"
           "                              make the next call(s) of a function that changes the\n"
           "                              recorder answer true and store nothing\n"
           "  delay <function> <ms>       make a function answer after ms (0: at once)\n"
           "  journal                     print the call journal\n"
           "  reset                       factory memory, no faults, ignores or delays, empty journal\n"
           "  help                        this text\n"
           "\n"
           "Fields:" +
           fields +
           "\n"
           "  clock takes six numbers \"year month day hour minute second\" (frozen there)\n"
           "  or \"none\" (running again at clock_offset_ms milliseconds from the PC's local time).\n"
           "Functions: the protocol's function names, e.g. Login, get_id, set_Resolution.\n"
           "Exit status: 0 done, 1 the state folder could not be used, 2 bad arguments.\n";
}
