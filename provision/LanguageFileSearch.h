#pragma once

#include <optional>
#include <string>
#include <vector>

// Where the language file for item texts is looked for when --lang names
// none: the working folder, then the working folder the desktop launcher gives
// each user (its copy of the defaults), then the installed defaults.
class LanguageFileSearch {
public:
    // The places in the order they are tried.
    static std::vector<std::string> Places();
    // The first of places that exists; empty when none does.
    static std::optional<std::string> Find(const std::vector<std::string>& places);
    // Why there are no item texts: every place tried, and --lang.
    static std::string NotFound(const std::vector<std::string>& places);

private:
    static std::optional<std::string> LauncherFolder();
    static std::optional<std::string> InstalledDefaults();
};
