/*
 * Replays a command line that CLI11 has parsed, word by word, tracking which subcommands each word
 * enters and which positionals it fills. It yields one operator message for each word that has no
 * place. Place keeps the chain of subcommands entered so far, so the options of the root app and
 * of every entered subcommand are in force. An unknown option gets a suggestion from Closest,
 * which uses the byte edit distance. A stray word that could be a password is never echoed: it
 * yields the fixed warning, at most once per call.
 */
#include "provision/StrayArguments.h"

#include <sys/stat.h>

#include <CLI/CLI.hpp>

#include <algorithm>
#include <map>

#include "lang/Utf8Codec.h"
#include "provision/PasswordSource.h"
#include "provision/TerminalText.h"
#include "session/RecorderText.h"

namespace {

using Chain = std::vector<const CLI::App*>;

// Options and subcommands in force after the words read so far.
class Place {
public:
    // The chain always starts with the root app, so m_chain.back() is never empty.
    explicit Place(const CLI::App& app) : m_chain{&app} {}

    // Searches from the root to the deepest entered subcommand and returns the first option whose
    // long ("--") or short ("-") name matches exactly.
    const CLI::Option* Option(const std::string& name) const {
        for (const CLI::App* app : m_chain) {
            for (const CLI::Option* option : app->get_options()) {
                const std::vector<std::string> names = Names(*option);
                if (std::find(names.begin(), names.end(), name) != names.end()) return option;
            }
        }
        return nullptr;
    }

    std::vector<std::string> OptionNames() const {
        std::vector<std::string> names;
        for (const CLI::App* app : m_chain) {
            for (const CLI::Option* option : app->get_options()) {
                const std::vector<std::string> own = Names(*option);
                names.insert(names.end(), own.begin(), own.end());
            }
        }
        return names;
    }

    // Enters the subcommand word names, or fills a positional; false when neither is there.
    bool Take(const std::string& word) {
        const CLI::App* current = m_chain.back();
        // A subcommand name is tried before a positional, so a word equal to a subcommand's name
        // enters it.
        const auto named = current->get_subcommands(
            [&](const CLI::App* subcommand) { return subcommand->get_name() == word; });
        if (!named.empty()) {
            m_chain.push_back(named.front());
            return true;
        }
        const auto positionals =
            current->get_options([](const CLI::Option* option) { return option->get_positional(); });
        // Allows one word per positional option of the current app, however many items that
        // positional accepts. For example, with one positional the first stray word is placed and
        // the second returns false.
        if (m_filled[current] >= positionals.size()) return false;
        ++m_filled[current];
        return true;
    }

    // Looks through every app in the chain, so a subcommand name given at the wrong level is
    // reported as unexpected rather than taken for a password.
    bool NamesCommand(const std::string& word) const {
        for (const CLI::App* app : m_chain) {
            const auto named = app->get_subcommands(
                [&](const CLI::App* subcommand) { return subcommand->get_name() == word; });
            if (!named.empty()) return true;
        }
        return false;
    }

private:
    static std::vector<std::string> Names(const CLI::Option& option) {
        std::vector<std::string> names;
        for (const std::string& name : option.get_lnames()) names.push_back("--" + name);
        for (const std::string& name : option.get_snames()) names.push_back("-" + name);
        return names;
    }

    Chain m_chain;
    std::map<const CLI::App*, size_t> m_filled;
};

// A lone "-" is not an option.
bool IsOption(const std::string& word) { return word.size() > 1 && word[0] == '-'; }

// 1 to 6 characters the recorder's code page holds, as a password is.
bool CouldBePassword(const std::string& word) {
    if (!Utf8Codec::IsValid(word)) return false;
    // Length is counted in decoded code points, not bytes.
    const size_t length = Utf8Codec::Decode(word).size();
    return length >= 1 && length <= PasswordSource::kMaxLength &&
           RecorderText::CanHold(std::string_view(word));
}

bool NamesFile(const std::string& word) {
    struct stat info {};
    // A word with a slash always counts. Otherwise lstat decides, so a dangling symbolic link also
    // names a file.
    return word.find('/') != std::string::npos || lstat(word.c_str(), &info) == 0;
}

// What follows an unknown option and reads as its value, not as a password.
bool ReadsAsValue(const std::string& word) {
    // An all-digit word, a word with a dot or a file name reads as a value; an empty word passes
    // all_of and counts as a number.
    const bool number = std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; });
    return number || word.find('.') != std::string::npos || NamesFile(word);
}

// "--name" of "--name=value", "-x" of "-xvalue": the value is never shown.
std::string OptionName(const std::string& word) {
    // For example, "--pasword=abc" gives "--pasword" and "-pabc" gives "-p"; a word without a
    // value is returned whole.
    return word.rfind("--", 0) == 0 ? word.substr(0, word.find('=')) : word.substr(0, 2);
}

// An option whose maximum item count is above zero consumes the next word when written without an
// attached value.
bool TakesValue(const CLI::Option& option) { return option.get_items_expected_max() > 0; }

std::string UnknownOption(const std::string& name, const Place& place) {
    const std::string closest = StrayArguments::Closest(name, place.OptionNames());
    return "unknown option " + terminaltext::Escaped(name) +
           (closest.empty() ? "" : "; did you mean " + closest + "?");
}

}  // namespace

std::vector<std::string> StrayArguments::Messages(const CLI::App& app, const std::vector<std::string>& args) {
    std::vector<std::string> messages;
    Place place(app);
    bool afterUnknownOption = false;
    bool warnedOfPassword = false;
    for (size_t index = 0; index < args.size(); ++index) {
        const std::string& word = args[index];
        // Read and cleared in one step, so an unknown option can excuse only the word right after
        // it.
        const bool valueOfUnknown = std::exchange(afterUnknownOption, false);
        // Words after "--" are not examined.
        if (word == "--") break;
        if (IsOption(word)) {
            const std::string name = OptionName(word);
            const CLI::Option* option = place.Option(name);
            // The next word is skipped as the value only when the option stood alone, as in
            // "--store PATH"; "--store=PATH" and "-sPATH" already carry it.
            if (option && TakesValue(*option) && name == word) ++index;
            if (option) continue;
            messages.push_back(UnknownOption(name, place));
            // Its value is taken for a number or file name, unless it names a password.
            afterUnknownOption = name == word && name.find("pass") == std::string::npos;
            continue;
        }
        if (place.Take(word)) continue;
        if (valueOfUnknown && ReadsAsValue(word)) continue;
        // Only a word that cannot be a password, or that names a command or a file, is echoed,
        // escaped; any other stray word yields the warning, and only the first time.
        if (!CouldBePassword(word) || place.NamesCommand(word) || NamesFile(word)) {
            messages.push_back("unexpected argument " + terminaltext::Escaped(word));
        } else if (!std::exchange(warnedOfPassword, true)) {
            messages.push_back(kPasswordWarning);
        }
    }
    return messages;
}

std::string StrayArguments::Closest(const std::string& name, const std::vector<std::string>& valid) {
    std::string closest;
    // The allowed distance is a third of the name's length, clamped to between 1 and kMaxDistance.
    // best starts one above it, and a strict less-than keeps the first of equals. For example,
    // "--stor" (6 bytes) allows 2 and "--x" allows 1.
    size_t best = std::max<size_t>(1, std::min<size_t>(kMaxDistance, name.size() / 3)) + 1;
    for (const std::string& candidate : valid) {
        const size_t distance = EditDistance(name, candidate);
        if (distance < best) {
            best = distance;
            closest = candidate;
        }
    }
    return closest;
}

// Levenshtein distance: insertions, deletions and substitutions of bytes.
size_t StrayArguments::EditDistance(const std::string& a, const std::string& b) {
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        // One row of the distance table is kept; diagonal holds the previous row's value at j-1
        // before it is overwritten.
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}
