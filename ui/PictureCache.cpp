#include "ui/PictureCache.h"

#include <map>

#include "picture/PictureFile.h"
#include "ui/DecodeJob.h"

namespace {

struct Entry {
    FileVersion version;
    PixelSize decodedFor;
    std::shared_ptr<const Picture> picture;
};

// One decode at a time: a hostile file holds one thread, never more.
struct CacheState {
    std::map<std::string, Entry> entries;
    std::unique_ptr<DecodeJob> job;
    std::string jobPath;
    long long decodes = 0;
};

CacheState& State() {
    static CacheState state;
    return state;
}

bool Covers(PixelSize decoded, PixelSize wanted) {
    return decoded.width >= wanted.width && decoded.height >= wanted.height;
}

void CollectFinishedJob(CacheState& state) {
    if (!state.job || !state.job->Done()) return;
    // A cancelled decode may have ended early: its outcome says nothing about the file.
    if (!state.job->Cancelled())
        state.entries[state.jobPath] = Entry{state.job->Version(), state.job->Target(), state.job->Result()};
    state.job.reset();
}

bool JobServes(const CacheState& state, const std::string& path, const PictureFile& file, PixelSize target) {
    return state.jobPath == path && state.job->Version() == file.Version() &&
           Covers(state.job->Target(), target);
}

}  // namespace

PictureCache::Lookup PictureCache::Get(const std::string& path, PixelSize target) {
    CacheState& state = State();
    CollectFinishedJob(state);
    PictureFile file;
    if (!file.Open(path)) {
        state.entries.erase(path);
        if (state.job && state.jobPath == path) state.job->Cancel();
        return {};
    }
    const auto it = state.entries.find(path);
    if (it != state.entries.end() && it->second.version == file.Version() &&
        Covers(it->second.decodedFor, target)) {
        return {it->second.picture, false};
    }
    if (state.job) {
        // A decode of something else that is no longer wanted ends early; this
        // file's decode starts at a later lookup, once that one has ended.
        if (!JobServes(state, path, file, target)) state.job->Cancel();
        return {nullptr, true};
    }
    ++state.decodes;
    state.jobPath = path;
    state.job = std::make_unique<DecodeJob>(std::move(file), target);
    return {nullptr, true};
}

long long PictureCache::DecodeCount() { return State().decodes; }

bool PictureCache::Idle() {
    CacheState& state = State();
    CollectFinishedJob(state);
    return !state.job;
}
