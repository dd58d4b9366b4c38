/*
 * Carries out each protocol function on the shared state folder. Each public method builds its
 * journal arguments and a body, and Call runs them. Call first waits out any delay set for the
 * function, then takes the process mutex and StateStore::Update's file lock, uses up a fault or
 * ignore count, checks access, runs the body, and after the state is stored appends one journal
 * line. The session lives only in this process, and Permitted requires its folder and generation
 * to match the stored state.
 */
#include "recorder/VirtualRecorder.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "recorder/Journal.h"
#include "recorder/StateCodec.h"
#include "recorder/StateStore.h"
#include "recorder/TextEscape.h"

namespace {

std::string Quoted(std::string_view text) { return "\"" + textescape::Escape(text) + "\""; }

// The recorder writes at most the buffer's 50 bytes, with a NUL only if it fits.
size_t CopyOut(std::string_view text, char* buffer50) {
    // Copies at most kBufferBytes: with a 50-byte buffer, a 60-byte text gives 50 bytes and no
    // NUL, and a 10-byte text gets its NUL at index 10.
    const size_t n = std::min(text.size(), VirtualRecorder::kBufferBytes);
    std::memcpy(buffer50, text.data(), n);
    if (n < VirtualRecorder::kBufferBytes) buffer50[n] = '\0';
    return n;
}

bool AcceptablePassword(const char* password, int32_t length) {
    // The length must equal kPasswordLength exactly, and the text must hold 1 to kPasswordLength
    // characters before its NUL; strnlen stops one byte past that limit.
    if (!password || length != VirtualRecorder::kPasswordLength) return false;
    const size_t size = strnlen(password, VirtualRecorder::kPasswordLength + 1);
    return size >= 1 && size <= static_cast<size_t>(VirtualRecorder::kPasswordLength);
}

}  // namespace

VirtualRecorder& VirtualRecorder::Instance() {
    // A single recorder per process, built on first use.
    static VirtualRecorder recorder;
    return recorder;
}

bool VirtualRecorder::Call(std::string_view function, const std::string& args, const Body& body) {
    const recorder::FunctionInfo* info = recorder::FindFunction(function);
    // The folder is resolved again on every call. A call made after the folder changes meets a
    // session whose dir no longer matches, so Permitted refuses it.
    const StateStore store(StateStore::ResolveDir());
    // The delay is waited out before any lock is taken; a failed read ends the call with false and
    // writes no journal line.
    if (!WaitIfDelayed(store.Dir(), function)) return false;

    // The mutex keeps this process's threads apart around m_session; other processes are kept
    // apart by the file lock inside Update.
    std::lock_guard guard(m_mutex);
    bool result = false;
    bool ignored = false;
    std::string answer;
    const bool stored = store.Update([&](RecorderState& state) {
        // A pending fault makes the call answer false without running the body. Because the count
        // was used up, the state has changed and Update stores it.
        if (Consume(state.faults, function) || !Permitted(state, store.Dir(), info->access)) return;
        // An ignored call says it was done, like a device that drops a write.
        ignored = info->changesMemory && Consume(state.ignores, function);
        // An ignored call reports true but never runs the body, so only the used-up ignore count
        // changes.
        result = ignored || body(state, answer);
    });
    // The folder could not be used (see StateStore::Problem): nothing more goes into it.
    if (!stored) return false;
    // Written after the lock is released, e.g. get_id(buffer, &length) -> true "A1"; an ignored
    // set gives set_id("A1", 2) -> true (ignored).
    Journal(store.JournalPath())
        .Append(std::string(function) + "(" + args + ") -> " + (result ? "true" : "false") +
                (result && !answer.empty() ? " " + answer : "") + (ignored ? " (ignored)" : ""));
    return result;
}

bool VirtualRecorder::Permitted(const RecorderState& state, const std::string& dir, recorder::Access access) {
    // A detached recorder refuses every function, whatever its access level.
    if (!state.attached) return false;
    if (access == recorder::Access::Attached) return true;
    // The session counts only if it was opened in this same folder during the current generation,
    // so a detach and reattach voids it.
    const bool open = m_session.opened && m_session.dir == dir && m_session.generation == state.generation;
    return open && (access == recorder::Access::Opened || m_session.loggedIn);
}

bool VirtualRecorder::Consume(std::map<std::string, int64_t>& counts, std::string_view function) {
    const auto entry = counts.find(std::string(function));
    if (entry == counts.end()) return false;
    // kFailAlways is never counted down. Any other count goes down by one and is removed at zero:
    // a count of 2 leaves 1, and a count of 1 erases the entry.
    if (entry->second != RecorderState::kFailAlways && --entry->second <= 0) counts.erase(entry);
    return true;
}

// The wait happens before the call takes the lock, so that other processes (a
// detach, say) go on meanwhile and the call then answers for the state after it.
// False when the memory cannot be read: the call then answers false at once.
bool VirtualRecorder::WaitIfDelayed(const std::string& dir, std::string_view function) {
    RecorderState state;
    // Reads its own snapshot outside Update, so the delay comes from the state as it stood before
    // the wait.
    if (!StateStore(dir).Read(state)) return false;
    const auto delay = state.delays.find(std::string(function));
    if (delay == state.delays.end()) return true;
    Journal(StateStore(dir).JournalPath())
        .Append(std::string(function) + ": waiting " + std::to_string(delay->second) + " ms");
    // No lock is held while sleeping, so other processes can change the state in the meantime.
    std::this_thread::sleep_for(std::chrono::milliseconds(delay->second));
    return true;
}

bool VirtualRecorder::CheckDeviceState() {
    return Call("Check_Device_state", "", [](RecorderState&, std::string&) { return true; });
}

bool VirtualRecorder::OpenDevice() {
    return Call("Open_Device", "", [this](RecorderState& state, std::string&) {
        // Starts a fresh session bound to this folder and the current generation, with loggedIn
        // cleared.
        m_session = {StateStore::ResolveDir(), state.generation, true, false};
        return true;
    });
}

bool VirtualRecorder::Login(const char* password, int32_t length) {
    // The password itself never reaches the journal; only the mask and the length are logged.
    const std::string args = std::string(StateCodec::kMask) + ", " + std::to_string(length);
    return Call("Login", args, [&](RecorderState& state, std::string&) {
        // A failed login also clears an earlier successful one.
        m_session.loggedIn = AcceptablePassword(password, length) && state.password == password;
        return m_session.loggedIn;
    });
}

bool VirtualRecorder::AlertPasswd(const char* password, int32_t length) {
    const std::string args = std::string(StateCodec::kMask) + ", " + std::to_string(length);
    return Call("alert_passwd", args, [&](RecorderState& state, std::string&) {
        if (!AcceptablePassword(password, length)) return false;
        state.password = password;
        return true;
    });
}

bool VirtualRecorder::GetId(char* buffer50, int32_t* length) {
    return Call("get_id", "buffer, &length", [&](RecorderState& state, std::string& answer) {
        if (!buffer50) return false;
        const size_t n = CopyOut(state.idText, buffer50);
        if (length) *length = static_cast<int32_t>(n);
        answer = Quoted(state.idText);
        return true;
    });
}

bool VirtualRecorder::SetId(const char* id, int32_t length) {
    // The journal copy reads at most kBufferBytes bytes of the id.
    const std::string args = (id ? Quoted(std::string_view(id, strnlen(id, kBufferBytes))) : "NULL") + ", " +
                             std::to_string(length);
    return Call("set_id", args, [&](RecorderState& state, std::string&) {
        if (!id) return false;
        // The text must fit the reader's buffer with its NUL; the length counts
        // characters, so it is at most the byte count.
        const size_t bytes = strnlen(id, kBufferBytes);
        // With "ABC", a length of 3 or less is accepted and 4 is rejected. A 50-byte id is
        // refused, since it would leave no room for the reader's NUL.
        if (bytes == 0 || bytes >= kBufferBytes || length < 1 || static_cast<size_t>(length) > bytes) {
            return false;
        }
        state.idText.assign(id, bytes);
        return true;
    });
}

bool VirtualRecorder::GetFirmwareVersion(char* buffer50) {
    return Call("get_firmware_version", "buffer", [&](RecorderState& state, std::string& answer) {
        if (!buffer50) return false;
        // The copied length is not reported: this function has no length parameter.
        CopyOut(state.firmwareVersion, buffer50);
        answer = Quoted(state.firmwareVersion);
        return true;
    });
}

bool VirtualRecorder::GetTime(int32_t* year, int32_t* month, int32_t* day, int32_t* hour, int32_t* minute,
                              int32_t* second) {
    int32_t* out[6] = {year, month, day, hour, minute, second};
    return Call("get_time", "6 pointers", [&](RecorderState& state, std::string& answer) {
        // Any null pointer fails the call before the clock is read.
        if (std::find(std::begin(out), std::end(out), nullptr) != std::end(out)) return false;
        const RecorderState::Clock clock = state.ClockNow();
        // The six clock parts go out in order: year, month, day, hour, minute, second.
        for (size_t i = 0; i < clock.size(); ++i) *out[i] = clock[i];
        answer = RecorderState::ClockText(clock);
        return true;
    });
}

bool VirtualRecorder::SetTime(const RecorderState::Clock& clock) {
    std::string args;
    for (int32_t part : clock) args += (args.empty() ? "" : ", ") + std::to_string(part);
    // Whether the clock is accepted is decided by SetClock's return value.
    return Call("set_time", args, [&](RecorderState& state, std::string&) { return state.SetClock(clock); });
}

bool VirtualRecorder::EnterUdisk() {
    return Call("enter_udisk", "", [](RecorderState& state, std::string&) {
        // Detaching makes every later call fail in Permitted until the state is attached again.
        StateStore::SetAttached(state, false);
        return true;
    });
}

bool VirtualRecorder::RestoreDefault() {
    return Call("restore_default", "", [](RecorderState& state, std::string&) {
        state.RestoreDefaults();
        return true;
    });
}

bool VirtualRecorder::GetParam(int row, const char* function, uint32_t* value) {
    // function is the protocol name for this row; it is used for the journal and for delays,
    // faults and access.
    return Call(function, "&value", [&](RecorderState& state, std::string& answer) {
        if (!value) return false;
        const auto index = static_cast<std::size_t>(row);
        // An unsupported parameter answers its list's count.
        *value =
            state.supported[index] ? state.params[index] : static_cast<uint32_t>(param::kRanges[row].count);
        answer = std::to_string(*value);
        return true;
    });
}

bool VirtualRecorder::SetParam(int row, const char* function, int32_t value) {
    return Call(function, std::to_string(value), [&](RecorderState& state, std::string&) {
        // -1 is accepted even for an unsupported row and changes nothing.
        if (value == -1) return true;  // nothing selected: keep what is stored
        const auto index = static_cast<std::size_t>(row);
        // A value is valid from 0 to count - 1, and only for a supported row.
        if (!state.supported[index] || value < 0 || value >= param::kRanges[row].count) return false;
        state.params[index] = static_cast<uint32_t>(value);
        return true;
    });
}

bool VirtualRecorder::GetTimezone(uint32_t* value) {
    return Call("get_Timezone_info", "&value", [&](RecorderState& state, std::string& answer) {
        if (!value) return false;
        *value = state.timezone;
        answer = std::to_string(*value);
        return true;
    });
}

bool VirtualRecorder::SetTimezone(int32_t value) {
    return Call("set_Timezone_info", std::to_string(value), [&](RecorderState& state, std::string&) {
        // Both bounds are inclusive.
        if (value < param::kTimezoneMin || value > param::kTimezoneMax) return false;
        state.timezone = static_cast<uint32_t>(value);
        return true;
    });
}

const char* VirtualRecorder::EventFolder() {
    // m_eventFolder keeps the text alive after return, and the mutex keeps another thread from
    // replacing it while it is built.
    std::lock_guard guard(m_mutex);
    const StateStore store(StateStore::ResolveDir());
    store.Prepare();
    m_eventFolder = store.EventFolder();
    return m_eventFolder.c_str();
}
