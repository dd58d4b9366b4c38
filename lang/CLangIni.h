#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "lang/ProfileFile.h"
#include "lang/TextMap.h"

class IconvConverter;

// The loaded language file config/lang.ini under the current directory: language
// names, selected language, parameter-list item counts and one text table per
// language. A value type: copies share nothing.
class CLangIni {
public:
    static constexpr int kMaxLanguages = 20;
    static constexpr int kMaxTexts = 300;

    // Loading: nothing read yet.
    enum class LoadState { Loading, Loaded, FileMissing, FileTooLarge, OutOfMemory };

    // An empty catalogue: no language, no text; nothing is read.
    CLangIni() = default;
    // Loads the language file at path instead, for programs that are told where
    // it is. An unreadable or too large file loads as empty; the handler does not run.
    explicit CLangIni(const std::string& path);

    // The one way the windows and prompts read config/lang.ini under the current
    // directory: the whole file. When it is missing, larger than
    // ProfileFile::kMaxFileBytes, or more than the memory left can hold, the
    // file-error handler is told why (the default one prints it); when the
    // handler returns, the catalogue comes back empty, GetLoadState() saying which.
    static CLangIni Load();
    // What Load checks before it reads, reported the same way: the file is there
    // (when not, the folder config is created) and not too large. Loaded when it may be read.
    static LoadState CheckFile();

    static void GetIniPath(std::string& path);
    static bool CheckIniFile();
    void ReadLangType();
    // The selection as the file holds it now: the file is read on every call,
    // and decoded only when its bytes changed since the selection was last taken.
    int ReadLangSel();
    void ReadLangText();
    void SaveLangSel(int sel);

    // The selected language's table. A selection that names no language falls
    // back to the first language, and to an empty table when there is none.
    const TextMap& SelectedText() const;
    // The index SelectedText() uses; -1 when there is no language at all.
    int EffectiveLangSel() const;

    // Receives the message to show: the file is missing, too large, or too large
    // for the memory left. The program decides what follows (the tool ends);
    // nothing here ends the process.
    using FileErrorHandler = std::function<void(const std::u16string& message)>;
    // An empty handler brings back the default one.
    static void SetFileErrorHandler(FileErrorHandler handler);

    static constexpr char16_t kMissingFileText[] = u"have not found file!";
    static constexpr int kParamSectionCount = 12;

    // The selection as last read from the file or saved; not range-checked.
    int LangSel() const { return m_nLangSel; }
    LoadState GetLoadState() const { return m_nLoadState; }
    // The display names of the languages by index.
    const TextMap& LangNames() const { return m_mapLangName; }
    // One text table per language, element k for the language with index k.
    const std::vector<TextMap>& LangTexts() const { return m_vecLangText; }
    // The twelve counts in the order of the parameter sections; 0 for a row outside 0..11.
    int ItemCount(int row) const;

private:
    using CountMember = int CLangIni::*;
    // The count that each parameter section's item_num goes to, in section order.
    static const CountMember kParamCounts[kParamSectionCount];

    int m_nLangSel = 0;
    int m_nResolutionNum = 0;
    int m_nVideoSplitTimeNum = 0;
    int m_nGpsNum = 0;
    int m_nSoundVolumeNum = 0;
    int m_nPhotoResolutionNum = 0;
    int m_nVideoQualityNum = 0;
    int m_nInfraredNum = 0;
    int m_nRecordingWarningNum = 0;
    int m_nScreenSaveNum = 0;
    int m_nLoopRecordNum = 0;
    int m_nVideoCodecFormatNum = 0;
    int m_nPreRecordingNum = 0;
    LoadState m_nLoadState = LoadState::Loading;
    TextMap m_mapLangName;
    std::vector<TextMap> m_vecLangText = ReservedTables();

    // The selection as the file's bytes give it, with the fingerprint of those
    // bytes: reading the same bytes again gives it without decoding the file.
    struct FileLangSel {
        std::optional<size_t> fingerprint;
        int langSel = 0;
    };
    FileLangSel m_fileLangSel;

    // The language names, the selection, the item counts and the tables, in
    // two passes over one parsed file.
    void Parse(const ProfileFile& file);
    // The public reads on a file already parsed.
    void ReadLangType(const ProfileFile& file);
    void ReadLangText(const ProfileFile& file);
    static std::vector<ProfileFile::KeyName> LangTypeKeys();
    static std::vector<ProfileFile::KeyName> ItemNumKeys();
    // The names up to the end mark, and the twelve counts, from the values of those keys.
    void StoreLangNames(std::span<const std::u16string_view> names);
    void StoreItemNums(std::span<const std::u16string_view> counts);

    // True when the value is exactly "end", the mark that ends a table.
    static bool IsEndMark(std::u16string_view value);
    static ProfileFile LoadIniFile();
    // Reads the file whose checks passed; the state it ends in.
    LoadState LoadFile(const std::string& path);
    // The state the presence and size checks end in, without reporting it.
    static LoadState Check(const std::string& path);
    // The texts of one language up to its end mark.
    static TextMap ReadTable(IconvConverter& converter, std::span<const std::u16string_view> texts);
    // As wcstol in base 10, saturated to int: blanks, a sign, digits up to the first other character.
    static int ParseNumber(std::u16string_view text);
    static std::u16string ErrorMessage(LoadState state, const std::string& path);
    static void ReportFileError(const std::u16string& message);
    // Room for far more tables than the 20 ever used, so appending never moves them.
    static std::vector<TextMap> ReservedTables();
};
