/*
 * Finds the recorder's private state folder and keeps its state file, lock file, journal and event
 * folder there. Read and Update both take the folder lock before touching the state file. Update
 * writes only when the change altered something, and when eventSeq changed it leaves a single
 * event entry for watchers. Every problem is recorded in m_problem so that Problem can report it.
 */
#include "recorder/StateStore.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "fileio/FileAccess.h"
#include "fileio/FileLock.h"
#include "fileio/PrivateFolder.h"
#include "recorder/StateCodec.h"

namespace {

constexpr const char* kEventPrefix = "event-";
constexpr mode_t kFileMode = 0600;

// The home folder of the user running us, from the password database when HOME
// is unset: never a shared folder.
std::string HomeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_dir ||
        !*found->pw_dir) {
        return {};
    }
    return found->pw_dir;
}

// Lists the names in the folder except "." and "..", or gives an empty list when the folder cannot
// be opened.
std::vector<std::string> EntriesOf(const std::string& dir) {
    std::vector<std::string> names;
    DIR* d = opendir(dir.c_str());
    if (!d) return names;
    while (const dirent* entry = readdir(d)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    closedir(d);
    return names;
}

}  // namespace

// Tries VELMORA_RECORDER_DIR first, then an absolute XDG_STATE_HOME, then the home folder; with no
// home found the result is empty.
std::string StateStore::ResolveDir() {
    if (const char* dir = std::getenv("VELMORA_RECORDER_DIR"); dir && *dir) return dir;
    // A relative XDG_STATE_HOME is to be ignored, as the base-directory rules say.
    if (const char* state = std::getenv("XDG_STATE_HOME"); state && *state == '/') {
        return std::string(state) + "/velmora-recorder";
    }
    const std::string home = HomeFolder();
    return home.empty() ? std::string() : home + "/.local/state/velmora-recorder";
}

StateStore::StateStore(std::string dir) : m_dir(std::move(dir)) {}

std::string StateStore::StatePath() const { return m_dir + "/state"; }
std::string StateStore::JournalPath() const { return m_dir + "/journal"; }
std::string StateStore::EventFolder() const { return m_dir + "/events"; }

bool StateStore::Prepare() const {
    m_problem.clear();
    // The folder and its events subfolder must both pass; the second is not checked when the first
    // fails.
    return PrivateFolder::Prepare(m_dir, m_problem) && PrivateFolder::Prepare(EventFolder(), m_problem);
}

FileDescriptor StateStore::Lock() const {
    FileDescriptor lock;
    // A folder that fails Prepare yields a closed descriptor, with the reason already set.
    if (!Prepare()) return lock;
    const std::string path = m_dir + "/lock";
    lock = FileAccess::OpenRegular(path, O_RDWR | O_CREAT, FileAccess::Links::DoNotFollow, kFileMode);
    if (!lock.IsOpen()) {
        m_problem = path + ": cannot be opened as a regular file";
    } else if (!FileLock::Acquire(lock.Get())) {
        m_problem = path + ": another process holds the lock";
        lock.Close();
    }
    return lock;
}

bool StateStore::Read(RecorderState& state) const {
    const FileDescriptor lock = Lock();
    // The state is read only while the lock descriptor is open.
    return lock.IsOpen() && ReadLocked(state);
}

bool StateStore::Update(const std::function<void(RecorderState&)>& change) const {
    const FileDescriptor lock = Lock();
    RecorderState before;
    if (!lock.IsOpen() || !ReadLocked(before)) return false;
    RecorderState after = before;
    change(after);
    // An unchanged state costs no write and posts no event, as when attaching while already
    // attached.
    if (after == before) return true;
    if (!WriteLocked(after)) return false;
    // eventSeq moves with each attach or detach change made through SetAttached, so events mark
    // those changes.
    if (after.eventSeq != before.eventSeq) PostEvent(after);
    return true;
}

void StateStore::SetAttached(RecorderState& state, bool attached) {
    if (state.attached == attached) return;
    state.attached = attached;
    // E.g. a detached state at generation 3 and eventSeq 6 becomes attached at generation 4 and
    // eventSeq 7; detaching again gives eventSeq 8, with generation still 4.
    if (attached) ++state.generation;
    ++state.eventSeq;
}

bool StateStore::ReadLocked(RecorderState& state) const {
    std::string text;
    // The state is reset first, so a missing or oversized file reads as factory memory.
    state = RecorderState();
    switch (FileAccess::ReadRegular(StatePath(), text, StateCodec::kMaxFileBytes,
                                    FileAccess::Links::DoNotFollow)) {
    case FileAccess::ReadResult::Read:
        state = StateCodec::Parse(text);
        return true;
    case FileAccess::ReadResult::Missing:
    case FileAccess::ReadResult::TooLarge:  // damaged: every field keeps its default
        return true;
    default:
        m_problem = StatePath() + ": cannot be read as a regular file";
        return false;
    }
}

bool StateStore::WriteLocked(const RecorderState& state) const {
    if (!FileAccess::ReplaceThrough(StatePath() + ".tmp", StatePath(), StateCodec::Serialise(state),
                                    kFileMode)) {
        m_problem = StatePath() + ": cannot be written";
        return false;
    }
    FileAccess::SyncFolder(m_dir);
    return true;
}

// A new entry per change, made by a rename so that a watcher never sees it half
// written; the older entries go, so the folder stays small.
void StateStore::PostEvent(const RecorderState& state) const {
    const std::string name = kEventPrefix + std::to_string(state.eventSeq);
    const std::string what = state.attached ? "attached\n" : "detached\n";
    // The temporary file lives in the state folder, outside the event folder, so the event folder
    // only ever holds finished entries. If this fails, the older entries stay.
    if (!FileAccess::ReplaceThrough(m_dir + "/event.tmp", EventFolder() + "/" + name, what, kFileMode)) {
        return;
    }
    // Every entry but the new one is removed, leaving the one named by the newest eventSeq.
    for (const std::string& entry : EntriesOf(EventFolder())) {
        if (entry != name) unlink((EventFolder() + "/" + entry).c_str());
    }
}
