/*
 * Makes a uniquely named folder under the system's temporary folder with mkdtemp, and on
 * destruction removes it with all it holds, first giving the owner full rights on each folder
 * inside it.
 */
#include "tests/support/TempFolder.h"

#include <stdlib.h>

namespace fs = std::filesystem;

TempFolder::TempFolder(const std::string& prefix) {
    std::string pattern = (fs::temp_directory_path() / (prefix + ".XXXXXX")).string();
    // mkdtemp fills in the six X's in place; when it fails, m_path stays empty and Made() is
    // false, so the destructor does nothing.
    if (mkdtemp(pattern.data()) != nullptr) m_path = pattern;
}

TempFolder::~TempFolder() {
    if (!Made()) return;
    // Folders the test made read-only are opened again, so that they can be emptied.
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(m_path, error); it != fs::recursive_directory_iterator();
         it.increment(error)) {
        // The rights are added while the iterator stands on the folder, before stepping into it
        // reads the folder's entries.
        if (it->is_directory(error) && !it->is_symlink(error))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, error);
    }
    fs::remove_all(m_path, error);
}
