#include "station/StepTracker.h"

#include <array>
#include <string_view>

#include "station/ShiftListener.h"

namespace {

// open, login, read; read back, compare.
constexpr size_t kFixedSteps = 5;
// A refused login retried with the new password: open and log in again.
constexpr size_t kRetryLoginSteps = 2;
constexpr std::string_view kIndent = "  ";
constexpr std::string_view kRetryingLogin = "trying the new password";
// The line that says what was read: "Recorder VR101-000001, firmware …, clock …".
constexpr std::string_view kReadPrefix = "Recorder ";
constexpr std::string_view kReadMark = ", firmware ";

struct PlanSteps {
    std::string_view prefix;  // of the plan line, after its indent
    size_t steps;
};

// The steps a plan line takes; any other line is one written value.
constexpr std::array<PlanSteps, 4> kPlanSteps = {{
    {"clock:", 1},
    {"numbers:", 1},
    {"password: changed", 3},  // change, open, log in with it
    {"password:", 0},          // already the new one
}};

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

}  // namespace

StepTracker::StepTracker(ShiftListener& listener) : m_listener(listener), m_total(kFixedSteps) {
    m_listener.StepsPlanned(m_total);
}

void StepTracker::Take(const std::string& line) {
    if (StartsWith(line, kReadPrefix) && line.find(kReadMark) != std::string::npos) {
        m_listener.UnitRead(line.substr(kReadPrefix.size()));
        return;
    }
    if (line == "Changes:") {
        m_inPlan = true;
        return;
    }
    if (m_inPlan && StartsWith(line, kIndent)) {
        TakePlanLine(line.substr(kIndent.size()));
        return;
    }
    m_inPlan = false;
}

void StepTracker::StepFinished(const std::string& detail) {
    if (detail.find(kRetryingLogin) != std::string::npos) Plan(m_total + kRetryLoginSteps);
}

void StepTracker::TakePlanLine(const std::string& line) {
    for (const PlanSteps& plan : kPlanSteps) {
        if (StartsWith(line, plan.prefix)) {
            Plan(m_total + plan.steps);
            return;
        }
    }
    Plan(m_total + 1);
}

void StepTracker::Plan(size_t steps) {
    m_total = steps;
    m_listener.StepsPlanned(m_total);
}
