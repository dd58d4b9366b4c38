#pragma once

#include <string>
#include <vector>

namespace CLI {
class App;
}

// The arguments a parsed command line could not place, each named for the
// operator: an unknown option with the closest valid one at its place, and a
// stray word, never echoed when it could be a password.
class StrayArguments {
public:
    static constexpr char kPasswordWarning[] =
        "unexpected argument; a password is never taken as an argument (use --password-file, "
        "VELMORA_PASSWORD or the prompt)";

    // One message per argument of args (without the program's name) that app
    // has no place for; empty when every argument has one.
    static std::vector<std::string> Messages(const CLI::App& app, const std::vector<std::string>& args);
    // Edits (a character added, dropped or changed) up to which another option
    // is taken as the one meant; a third of a shorter name's length at most.
    static constexpr size_t kMaxDistance = 2;

    // Of valid, the option name nearest to name, the first of equals; empty
    // when none is within the distance above.
    static std::string Closest(const std::string& name, const std::vector<std::string>& valid);

private:
    static size_t EditDistance(const std::string& a, const std::string& b);
};
