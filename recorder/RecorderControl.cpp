/*
 * Runs one parsed control command against the state folder chosen by StateStore::ResolveDir. Help,
 * Status and Journal only read. Every other kind becomes a change applied inside
 * StateStore::Update under the folder lock, and a refused Set value is reported after Update
 * returns, when nothing has been written. Reset also deletes both journal parts, once the memory
 * change has been stored.
 */
#include "recorder/RecorderControl.h"

#include <optional>
#include <string>

#include "recorder/Journal.h"
#include "recorder/StateCodec.h"
#include "recorder/StateStore.h"

namespace {

using Kind = ControlCommand::Kind;

// Reports the reason the store recorded in Problem and gives the failure exit status.
int Failed(std::ostream& err, const StateStore& store) {
    err << "velmora-recorder: cannot use the state folder " << store.Dir() << ": " << store.Problem() << "\n";
    return RecorderControl::kFailed;
}

// Both parts of the journal, older first; refused like the memory when the
// folder is not private.
int PrintJournal(const StateStore& store, std::ostream& out, std::ostream& err) {
    if (!store.Prepare()) return Failed(err, store);
    std::string text;
    // The ".old" part holds the older lines, so printing it first keeps the output in time order.
    for (const std::string& path : {store.JournalPath() + ".old", store.JournalPath()}) {
        if (!Journal(path).Read(text)) {
            err << "velmora-recorder: " << path << ": not a regular file of at most "
                << Journal::kMaxReadBytes << " bytes\n";
            return RecorderControl::kFailed;
        }
        out << text;
    }
    return RecorderControl::kOk;
}

int Status(const StateStore& store, std::ostream& out, std::ostream& err) {
    RecorderState state;
    // Read takes the folder lock, so no update can land halfway through reading the values shown.
    if (!store.Read(state)) return Failed(err, store);
    out << "state_dir=" << store.Dir() << "\n";
    for (const auto& [name, value] : StateCodec::Describe(state)) out << name << "=" << value << "\n";
    out << "clock_now=" << RecorderState::ClockText(state.ClockNow()) << "\n";
    const std::optional<int64_t> error = state.ClockErrorMs();
    out << "clock_error_ms=" << (error ? std::to_string(*error) : "none") << "\n";
    return RecorderControl::kOk;
}

// The memory change of a command that only changes memory; error is set when
// the value is refused.
void Change(const ControlCommand& command, RecorderState& state, std::string& error) {
    switch (command.kind) {
    case Kind::Attach:
    case Kind::Detach:
        // On a real change SetAttached also bumps generation and eventSeq, which makes Update post
        // an event.
        StateStore::SetAttached(state, command.kind == Kind::Attach);
        break;
    case Kind::Set:
        // fromFile false keeps the attach bookkeeping out of reach. A refused value leaves the
        // state untouched, so Update finds no change and writes nothing.
        StateCodec::SetField(state, command.field, command.value, false, &error);
        break;
    case Kind::Fail:
    case Kind::Ignore: {
        auto& counts = command.kind == Kind::Fail ? state.faults : state.ignores;
        // A count of zero removes the entry instead of storing it, so the function behaves
        // normally again.
        if (command.count == 0) {
            counts.erase(command.function);
        } else {
            counts[command.function] = command.count;
        }
        break;
    }
    case Kind::Delay:
        if (command.delayMs == 0) {
            state.delays.erase(command.function);
        } else {
            state.delays[command.function] = command.delayMs;
        }
        break;
    case Kind::Reset: {
        // Factory memory; being plugged in is not memory, so it stays as it is.
        RecorderState fresh;
        // Keeping eventSeq equal means Update posts no event for a reset.
        fresh.attached = state.attached;
        fresh.generation = state.generation;
        fresh.eventSeq = state.eventSeq;
        state = fresh;
        break;
    }
    default:
        break;
    }
}

}  // namespace

int RecorderControl::Run(const ControlCommand& command, std::ostream& out, std::ostream& err) {
    const StateStore store(StateStore::ResolveDir());
    switch (command.kind) {
    case Kind::Help:
        out << ControlArgs::Usage();
        return kOk;
    case Kind::Status:
        return Status(store, out, err);
    case Kind::Journal:
        return PrintJournal(store, out, err);
    default:
        break;
    }
    std::string error;
    // Change only fills error, and its report waits until Update has returned and the outcome is
    // known.
    if (!store.Update([&](RecorderState& state) { Change(command, state, error); })) {
        return Failed(err, store);
    }
    if (!error.empty()) {
        err << "velmora-recorder: set " << command.field << ": " << error << "\n";
        return kBadArgs;
    }
    // This runs only after the reset has been stored, so a failed update leaves the journal in
    // place.
    if (command.kind == Kind::Reset) Journal(store.JournalPath()).Clear();
    return kOk;
}

int RecorderControl::Main(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    ControlCommand command;
    std::string error;
    if (!ControlArgs::Parse(args, command, error)) {
        // A parse error prints the message and then the full usage text.
        err << "velmora-recorder: " << error << "\n\n" << ControlArgs::Usage();
        return kBadArgs;
    }
    return Run(command, out, err);
}
