/*
 * Builds the shared parameter table from kRanges. Each list row takes its field name and value
 * count from its range row and is paired with the library getter and setter. The time zone follows
 * the list rows. FindParam scans this table by field name.
 */
#include "device/ParamTable.h"

#include "device/DravinProtocol.h"

namespace param {

namespace {

// The row indexes kRanges, so the name and count always come from the same range entry.
constexpr Param List(Row row, Group group, Getter get, Setter set) {
    return {row, kRanges[row].name, group, get, set, static_cast<uint32_t>(kRanges[row].count)};
}

}  // namespace

// The time zone has kTimezoneMax - kTimezoneMin + 1 = 24 - 0 + 1 = 25 wire values.
const std::array<Param, RowCount + 1> kParams = {
    List(Resolution, Group::First, get_Resolution, set_Resolution),
    List(VideoSplitTime, Group::First, get_VideoSplitTime, set_VideoSplitTime),
    List(Gps, Group::First, get_Gps, set_Gps),
    List(SoundVolume, Group::First, get_SoundVolume, set_SoundVolume),
    List(PhotoResolution, Group::Shown, nullptr, nullptr),
    List(VideoQuality, Group::First, get_Video_quality, set_Video_quality),
    List(Infrared, Group::First, get_Infrared, set_Infrared),
    List(RecordingWarning, Group::First, get_Recording_warning, set_Recording_warning),
    List(ScreenSave, Group::Hidden, nullptr, nullptr),
    List(LoopRecord, Group::Second, get_loop_record, set_loop_record),
    List(VideoCodecFormat, Group::Second, get_video_codec_format, set_video_codec_format),
    List(PreRecording, Group::Second, get_pre_record, set_pre_record),
    Param{RowCount, "timezone", Group::Timezone, get_Timezone_info, set_Timezone_info,
          static_cast<uint32_t>(kTimezoneMax - kTimezoneMin + 1)},
};

// Rows without a getter, such as PhotoResolution and ScreenSave, are skipped, so their names give
// null. The first match wins.
const Param* FindParam(std::string_view name) {
    for (const Param& param : kParams) {
        if (param.get && param.name == name) return &param;
    }
    return nullptr;
}

}  // namespace param
