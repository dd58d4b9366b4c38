/*
 * Turns a unit's outcome into the three texts the verdict shows: a headline word, a one-sentence
 * reason and an instruction. Done and came-back units get fixed wording built from the device
 * number; failed units take the engine's reason and advice, falling back to a table keyed by exit
 * status and then to a default.
 */
#include "station/UnitAdvice.h"

#include <array>
#include <cctype>

namespace {

struct Advice {
    ExitStatus status;
    const char* whatToDo;
};

constexpr std::array<Advice, 3> kFailedAdvice = {{
    {ExitStatus::LoginRefused,
     "Wrong password: set this unit aside for whoever knows its password, or end the shift and enter the right one."},
    {ExitStatus::NoRecorder, "The unit is only partly set up: plug it in again to retry."},
    {ExitStatus::Refused,
     "The unit is only partly set up: plug it in again to retry; if it fails again, set it aside."},
}};

constexpr char kDefaultAdvice[] = "Set the unit aside and tell the system's administrator.";

// Capitalises the first character and adds a full stop unless one ends the text: "wrong password"
// becomes "Wrong password."; empty text stays empty.
std::string Sentence(std::string text) {
    if (text.empty()) return text;
    text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    if (text.back() != '.') text += '.';
    return text;
}

}  // namespace

std::string UnitAdvice::Headline(const UnitOutcome& outcome) {
    switch (outcome.verdict) {
    case UnitOutcome::Verdict::Done:
        return "OK";
    case UnitOutcome::Verdict::CameBack:
        return "ALREADY DONE";
    case UnitOutcome::Verdict::Failed:
        break;
    }
    return "FAILED";
}

std::string UnitAdvice::Reason(const UnitOutcome& outcome) {
    switch (outcome.verdict) {
    case UnitOutcome::Verdict::Done:
        return "Recorder " + outcome.deviceNumber + " is provisioned and verified.";
    case UnitOutcome::Verdict::CameBack:
        return "Recorder " + outcome.deviceNumber + " was done earlier in this shift; nothing was written.";
    case UnitOutcome::Verdict::Failed:
        break;
    }
    return Sentence(outcome.reason);
}

std::string UnitAdvice::WhatToDo(const UnitOutcome& outcome) {
    if (outcome.verdict != UnitOutcome::Verdict::Failed) return "Unplug it.";
    // The engine's words, the same as velmora-provision prints.
    if (!outcome.advice.empty()) return outcome.advice;
    // Reached only when the engine gave no advice; a status missing from the table gets the
    // default.
    for (const Advice& advice : kFailedAdvice) {
        if (advice.status == outcome.status) return advice.whatToDo;
    }
    return kDefaultAdvice;
}
