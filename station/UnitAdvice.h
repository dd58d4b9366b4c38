#pragma once

#include <string>

#include "station/UnitOutcome.h"

// What the verdict says: the headline, the reason in one sentence, and what to
// do with the unit, in words an equipment officer acts on.
class UnitAdvice {
public:
    static std::string Headline(const UnitOutcome& outcome);
    static std::string Reason(const UnitOutcome& outcome);
    static std::string WhatToDo(const UnitOutcome& outcome);
};
