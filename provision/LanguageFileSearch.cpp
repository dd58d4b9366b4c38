/*
 * Builds the ordered list of places where a language file is looked for, picks the first that
 * exists, and words the message for when none does. Places joins the path CLangIni gives for the
 * working folder with a per-user folder from XDG_DATA_HOME or HOME and a folder found from the
 * running program's own path. A folder that cannot be found is left out, so the list holds one to
 * three paths. Callers take Places first and pass its result to Find and NotFound.
 */
#include "provision/LanguageFileSearch.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "lang/CLangIni.h"

namespace {

constexpr char kLanguageFile[] = "/config/lang.ini";

// An environment variable that names an absolute folder.
std::optional<std::string> Folder(const char* variable) {
    const char* value = std::getenv(variable);
    // Only values beginning with '/' count, so an unset, empty or relative value yields nothing.
    if (!value || value[0] != '/') return std::nullopt;
    return std::string(value);
}

}  // namespace

std::vector<std::string> LanguageFileSearch::Places() {
    std::string working;
    CLangIni::GetIniPath(working);
    std::vector<std::string> places = {working};
    for (const auto& folder : {LauncherFolder(), InstalledDefaults()}) {
        if (folder) places.push_back(*folder + kLanguageFile);
    }
    return places;
}

// As velmora-launch: ${XDG_DATA_HOME:-$HOME/.local/share}/velmora.
std::optional<std::string> LanguageFileSearch::LauncherFolder() {
    if (const auto data = Folder("XDG_DATA_HOME")) return *data + "/velmora";
    if (const auto home = Folder("HOME")) return *home + "/.local/share/velmora";
    return std::nullopt;
}

// The data folder beside the program's own bin folder, as the launcher finds it.
std::optional<std::string> LanguageFileSearch::InstalledDefaults() {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return std::nullopt;
    return (program.parent_path() / VELMORA_REL_DATADIR).lexically_normal().string();
}

std::optional<std::string> LanguageFileSearch::Find(const std::vector<std::string>& places) {
    for (const std::string& place : places) {
        if (access(place.c_str(), F_OK) == 0) return place;
    }
    return std::nullopt;
}

std::string LanguageFileSearch::NotFound(const std::vector<std::string>& places) {
    std::string text = "no language file was found at ";
    for (size_t i = 0; i < places.size(); ++i) {
        if (i > 0) text += i + 1 == places.size() ? " or " : ", ";
        text += places[i];
    }
    return text + "; name one with --lang";
}
