#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "device/ParamRanges.h"

// Every value the recorder stores as a number: the list parameters and the time
// zone, with the library calls that read and write them. The windows and the
// provisioning program both exchange parameters through this one table.
namespace param {

// How a row is treated when read from the recorder.
enum class Group {
    First,     // value at or above the count: ignored
    Second,    // value equal to the count: the recorder lacks it
    Shown,     // the recorder lacks it; its list is filled, never read or written
    Hidden,    // the recorder lacks it; its list is built and shown nowhere
    Timezone,  // the time zone: UTC offset in hours plus kTimezoneOffset
};

using Getter = bool (*)(uint32_t*);
using Setter = bool (*)(int32_t);

struct Param {
    Row row;           // row of kRanges; RowCount for the time zone, which has no list
    const char* name;  // the recorder's field name
    Group group;
    Getter get;  // null when the recorder has no such parameter
    Setter set;
    uint32_t count;  // values on the wire are 0 .. count-1
};

inline constexpr int kTimezoneIndex = RowCount;

// The list rows in the order of Row (the order the windows read and write them),
// then the time zone at kTimezoneIndex.
extern const std::array<Param, RowCount + 1> kParams;

// A value the recorder keeps, by its field name; null for any other name.
const Param* FindParam(std::string_view name);

}  // namespace param
