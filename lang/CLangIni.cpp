/*
 * Loads config/lang.ini under the current directory: language names, the selected language, item
 * counts for each parameter section, and one numbered text table for each language. Parse reads
 * the names, the selection and the counts in one batched Read. It then builds keys for each named
 * language's section and reads every table in a second batch, narrowing the texts to the 8-bit
 * code page with one converter. Load checks existence and size before parsing, and reports any
 * failure through a replaceable handler or to standard error. ReadLangSel rereads the file and
 * decodes it only when its fingerprint has changed.
 */
#include "lang/CLangIni.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <iostream>
#include <iterator>
#include <new>

#include "lang/AnsiCodePage.h"
#include "lang/IconvConverter.h"
#include "lang/ProfileFile.h"
#include "lang/ProfileWriter.h"

namespace {

constexpr char16_t kLangTypeSection[] = u"LanguageType";
constexpr char16_t kLangSelSection[] = u"LanguageSel";
constexpr char16_t kLangSelKey[] = u"langsel";
constexpr char16_t kItemNumKey[] = u"item_num";
constexpr char16_t kEndMark[] = u"end";

// Row k here pairs with kParamCounts[k], and ItemNumKeys keeps this order, so each section's
// item_num lands in the matching count member.
constexpr const char16_t* kParamSections[CLangIni::kParamSectionCount] = {
    u"Param_Resolution",  u"Param_VideoSplitTime",     u"Param_Gps",
    u"Param_SoundVolume", u"Param_Photo_Resolution",   u"Param_Video_quality",
    u"Param_Infrared",    u"Param_Recording_warning",  u"Param_Screen_save",
    u"Param_Loop_record", u"Param_Video_Codec_format", u"Param_Pre_recording",
};

constexpr size_t kReservedTables = 512;

CLangIni::FileErrorHandler& FileErrorHandlerSlot() {
    // A function-local static, so the handler exists on first use whatever order the static
    // objects are built in.
    static CLangIni::FileErrorHandler handler;
    return handler;
}

std::u16string KeyName(int index) {
    std::string digits = std::to_string(index);
    // Widens one character at a time, which holds because decimal digits and the minus sign are
    // ASCII: 12 becomes u"12".
    return std::u16string(digits.begin(), digits.end());
}

// The names of the keys 0 .. kMaxTexts-1, made once: a load reads 6,000 of them.
const std::u16string& TableKey(int index) {
    // index must lie in 0 .. kMaxTexts-1, because keys[] does no bounds check.
    static const std::vector<std::u16string> keys = [] {
        std::vector<std::u16string> names;
        for (int k = 0; k < CLangIni::kMaxTexts; ++k) names.push_back(KeyName(k));
        return names;
    }();
    return keys[static_cast<size_t>(index)];
}

// Empty stays empty without reaching the converter, as AnsiCodePage::FromWide.
std::string Narrow(IconvConverter& converter, std::u16string_view text) {
    return text.empty() ? std::string() : converter.FromWide(text);
}

std::u16string Decimal(uint64_t number) {
    const std::string digits = std::to_string(number);
    return std::u16string(digits.begin(), digits.end());
}

uint64_t FileSize(const std::string& path) {
    struct stat info {};
    // A file that stat cannot reach counts as 0 bytes, so it never reads as too large here.
    return stat(path.c_str(), &info) == 0 ? static_cast<uint64_t>(info.st_size) : 0;
}

std::string CurrentDirectory() {
    std::string buffer(256, '\0');
    // Doubles the buffer on ERANGE until the path fits: 256, 512, 1024 bytes and so on.
    while (getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE) return ".";  // a removed current directory: the file then reads as absent
        buffer.resize(buffer.size() * 2);
    }
    buffer.resize(buffer.find('\0'));
    // The root directory gives "", so the path becomes "/config/lang.ini" rather than
    // "//config/lang.ini".
    return buffer == "/" ? "" : buffer;
}

}  // namespace

// Pointers to the count members; StoreItemNums and ItemCount index this by the same row as
// kParamSections.
const CLangIni::CountMember CLangIni::kParamCounts[kParamSectionCount] = {
    &CLangIni::m_nResolutionNum,  &CLangIni::m_nVideoSplitTimeNum,   &CLangIni::m_nGpsNum,
    &CLangIni::m_nSoundVolumeNum, &CLangIni::m_nPhotoResolutionNum,  &CLangIni::m_nVideoQualityNum,
    &CLangIni::m_nInfraredNum,    &CLangIni::m_nRecordingWarningNum, &CLangIni::m_nScreenSaveNum,
    &CLangIni::m_nLoopRecordNum,  &CLangIni::m_nVideoCodecFormatNum, &CLangIni::m_nPreRecordingNum,
};

std::vector<TextMap> CLangIni::ReservedTables() {
    std::vector<TextMap> tables;
    tables.reserve(kReservedTables);
    return tables;
}

CLangIni CLangIni::Load() {
    CLangIni lang;
    std::string path;
    GetIniPath(path);
    // Check runs first so that a missing or oversized file is never parsed; LoadFile can still
    // report too large if the file grew after the stat.
    lang.m_nLoadState = Check(path);
    if (lang.m_nLoadState == LoadState::Loaded) lang.m_nLoadState = lang.LoadFile(path);
    if (lang.m_nLoadState != LoadState::Loaded) ReportFileError(ErrorMessage(lang.m_nLoadState, path));
    return lang;
}

// Runs the same existence and size checks as Load, and reports the same message, without reading
// the file.
CLangIni::LoadState CLangIni::CheckFile() {
    std::string path;
    GetIniPath(path);
    const LoadState state = Check(path);
    if (state != LoadState::Loaded) ReportFileError(ErrorMessage(state, path));
    return state;
}

CLangIni::LoadState CLangIni::Check(const std::string& path) {
    if (!CheckIniFile()) return LoadState::FileMissing;
    // Loaded here only means the file may be read; a size equal to kMaxFileBytes is still
    // accepted.
    return FileSize(path) > ProfileFile::kMaxFileBytes ? LoadState::FileTooLarge : LoadState::Loaded;
}

CLangIni::LoadState CLangIni::LoadFile(const std::string& path) {
    try {
        const ProfileFile file = ProfileFile::Load(path);
        if (file.GetStatus() == ProfileFile::Status::TooLarge) return LoadState::FileTooLarge;
        Parse(file);
        return LoadState::Loaded;
    } catch (const std::bad_alloc&) {
        // What was loaded so far is given back before the message is built.
        m_mapLangName.clear();
        m_vecLangText.clear();
        return LoadState::OutOfMemory;
    }
}

std::u16string CLangIni::ErrorMessage(LoadState state, const std::string& path) {
    const std::u16string file = AnsiCodePage::ToWide(path);
    // The size is taken again at report time, so the message shows the file as it is now.
    const std::u16string size = Decimal(FileSize(path));
    switch (state) {
    case LoadState::FileTooLarge:
        return u"The language file " + file + u" holds " + size + u" bytes, more than the " +
               Decimal(ProfileFile::kMaxFileBytes) + u" a language file may hold. It was not read.";
    case LoadState::OutOfMemory:
        return u"There is not enough memory to read the language file " + file + u" (" + size + u" bytes).";
    case LoadState::Loading:
    case LoadState::Loaded:
    case LoadState::FileMissing:
        break;
    }
    // FileMissing, Loading and Loaded all fall through to the fixed kMissingFileText.
    return kMissingFileText;
}

// Parses path directly, with none of the checks or error reports that Load makes; a bad_alloc here
// reaches the caller.
CLangIni::CLangIni(const std::string& path) { Parse(ProfileFile::Load(path)); }

// The names, the selection and the counts in one pass over the file, the tables in a second.
void CLangIni::Parse(const ProfileFile& file) {
    // Keys are laid out as kMaxLanguages names, then langsel, then one item_num for each parameter
    // section; the slices below rely on exactly this order.
    std::vector<ProfileFile::KeyName> keys = LangTypeKeys();
    keys.push_back({kLangSelSection, kLangSelKey});
    const std::vector<ProfileFile::KeyName> counts = ItemNumKeys();
    keys.insert(keys.end(), counts.begin(), counts.end());
    const std::vector<std::u16string_view> head = file.Read(keys);
    const std::span<const std::u16string_view> values(head);
    // values[0 .. kMaxLanguages-1] are the names, values[kMaxLanguages] is langsel, and every
    // value after it is a count.
    const size_t languages = static_cast<size_t>(kMaxLanguages);
    StoreLangNames(values.first(languages));
    m_nLangSel = ParseNumber(values[languages]);
    // Keeps the fingerprint of the bytes the selection came from, so that ReadLangSel can skip
    // decoding an unchanged file.
    m_fileLangSel = {file.Fingerprint(), m_nLangSel};
    StoreItemNums(values.subspan(languages + 1));
    // Runs after StoreLangNames because the tables are read from sections named after the stored
    // language names.
    ReadLangText(file);
    m_nLoadState = LoadState::Loaded;
}

void CLangIni::GetIniPath(std::string& path) { path = CurrentDirectory() + "/config/lang.ini"; }

bool CLangIni::CheckIniFile() {
    std::string path;
    GetIniPath(path);
    struct stat info {};
    // stat succeeds for any existing entry, a folder included.
    if (stat(path.c_str(), &info) == 0) return true;
    // An existing folder, or anything else in the way, is no error here.
    mkdir((CurrentDirectory() + "/config").c_str(), 0777);
    return false;
}

ProfileFile CLangIni::LoadIniFile() {
    std::string path;
    GetIniPath(path);
    return ProfileFile::Load(path);
}

// These overloads load lang.ini from disk again on every call.
void CLangIni::ReadLangType() { ReadLangType(LoadIniFile()); }
void CLangIni::ReadLangText() { ReadLangText(LoadIniFile()); }

void CLangIni::ReadLangType(const ProfileFile& file) { StoreLangNames(file.Read(LangTypeKeys())); }

std::vector<ProfileFile::KeyName> CLangIni::LangTypeKeys() {
    std::vector<ProfileFile::KeyName> keys;
    for (int k = 0; k < kMaxLanguages; ++k) keys.push_back({kLangTypeSection, TableKey(k)});
    return keys;
}

void CLangIni::StoreLangNames(std::span<const std::u16string_view> names) {
    m_mapLangName.clear();
    IconvConverter& converter = AnsiCodePage::Converter();
    for (size_t k = 0; k < names.size(); ++k) {
        // Names stop at the first "end" value, so later names are never stored and the indices run
        // 0 .. k-1 without gaps.
        if (IsEndMark(names[k])) break;
        m_mapLangName.emplace(static_cast<int>(k), Narrow(converter, names[k]));
    }
}

// The file is read every time, so the selection is the file's as it is now; its
// bytes are decoded only when they differ from those the selection came from.
int CLangIni::ReadLangSel() {
    std::string path;
    GetIniPath(path);
    // A matching fingerprint yields no file and the cached selection is reused. m_nLangSel is then
    // reset to the file's selection, replacing any value SaveLangSel set that never reached the
    // file.
    const std::optional<ProfileFile> file = ProfileFile::LoadIfChanged(path, m_fileLangSel.fingerprint);
    if (file)
        m_fileLangSel = {file->Fingerprint(), ParseNumber(file->ReadString(kLangSelSection, kLangSelKey))};
    m_nLangSel = m_fileLangSel.langSel;
    return m_nLangSel;
}

std::vector<ProfileFile::KeyName> CLangIni::ItemNumKeys() {
    std::vector<ProfileFile::KeyName> keys;
    for (const char16_t* section : kParamSections) keys.push_back({section, kItemNumKey});
    return keys;
}

void CLangIni::StoreItemNums(std::span<const std::u16string_view> counts) {
    // Stops at whichever is shorter, the values given or the count members.
    for (size_t row = 0; row < counts.size() && row < std::size(kParamCounts); ++row)
        this->*kParamCounts[row] = ParseNumber(counts[row]);
}

// Every language's table in one pass over the file.
void CLangIni::ReadLangText(const ProfileFile& file) {
    // The section is found by the name as the code page gives it back; a name
    // that does not convert back names no section.
    std::vector<std::u16string> sections;
    // Map order is by ascending index, and the indices have no gaps, so sections[k] and the table
    // pushed for it belong to language k.
    for (const auto& [index, name] : m_mapLangName) sections.push_back(AnsiCodePage::ToWide(name));
    std::vector<ProfileFile::KeyName> keys;
    for (const std::u16string& section : sections) {
        // Each language contributes exactly kMaxTexts keys, which lets the loop below cut texts
        // into equal slices.
        for (int j = 0; j < kMaxTexts; ++j) keys.push_back({section, TableKey(j)});
    }
    const std::vector<std::u16string_view> texts = file.Read(keys);
    IconvConverter& converter = AnsiCodePage::Converter();
    const size_t perLanguage = static_cast<size_t>(kMaxTexts);
    // Language n takes texts[n*kMaxTexts .. (n+1)*kMaxTexts-1]; tables are appended to
    // m_vecLangText in that order.
    for (size_t language = 0; language < sections.size(); ++language)
        m_vecLangText.push_back(
            ReadTable(converter, std::span(texts).subspan(language * perLanguage, perLanguage)));
}

TextMap CLangIni::ReadTable(IconvConverter& converter, std::span<const std::u16string_view> texts) {
    TextMap table;
    for (size_t j = 0; j < texts.size(); ++j) {
        // A table stops at its first "end" text, and keys after it are not stored even when
        // present.
        if (IsEndMark(texts[j])) break;
        // Indices rise by one, so each insert goes at the end, where the hint points.
        table.emplace_hint(table.end(), static_cast<int>(j), Narrow(converter, texts[j]));
    }
    return table;
}

void CLangIni::SaveLangSel(int sel) {
    // Only the upper bound is checked; a selection at or past kMaxLanguages changes neither memory
    // nor the file.
    if (sel >= kMaxLanguages) return;
    m_nLangSel = sel;
    std::string path;
    GetIniPath(path);
    // A failed write goes unnoticed; the selection in memory stands.
    ProfileWriter::WriteString(path, kLangSelSection, kLangSelKey, KeyName(sel));
}

bool CLangIni::IsEndMark(std::u16string_view value) { return value == kEndMark; }

const TextMap& CLangIni::SelectedText() const {
    static const TextMap kNoTexts;
    int index = EffectiveLangSel();
    // An empty table stands in when no tables were loaded.
    return index < 0 ? kNoTexts : m_vecLangText[static_cast<size_t>(index)];
}

int CLangIni::EffectiveLangSel() const {
    if (m_vecLangText.empty()) return -1;
    // A selection outside the loaded tables, such as -1, or 7 with three tables, falls back to
    // language 0.
    bool names = m_nLangSel >= 0 && static_cast<size_t>(m_nLangSel) < m_vecLangText.size();
    return names ? m_nLangSel : 0;
}

void CLangIni::SetFileErrorHandler(FileErrorHandler handler) { FileErrorHandlerSlot() = std::move(handler); }

void CLangIni::ReportFileError(const std::u16string& message) {
    const FileErrorHandler& handler = FileErrorHandlerSlot();
    // A set handler takes the message instead of standard error; setting an empty handler brings
    // back the standard error output.
    if (handler) {
        handler(message);
        return;
    }
    // Without a handler the message is narrowed to the code page and written to standard error.
    std::cerr << AnsiCodePage::FromWide(message) << std::endl;
}

int CLangIni::ItemCount(int row) const {
    // Rows outside 0 .. kParamSectionCount-1 read as 0 instead of indexing past kParamCounts.
    if (row < 0 || row >= kParamSectionCount) return 0;
    return this->*kParamCounts[row];
}

int CLangIni::ParseNumber(std::u16string_view text) {
    size_t pos = 0;
    while (pos < text.size() && (text[pos] == u' ' || (text[pos] >= u'\t' && text[pos] <= u'\r'))) ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == u'+' || text[pos] == u'-')) negative = text[pos++] == u'-';
    long long value = 0;
    for (; pos < text.size() && text[pos] >= u'0' && text[pos] <= u'9'; ++pos) {
        value = value * 10 + (text[pos] - u'0');
        // Clamps at INT_MAX+1 while reading, so a long digit string cannot overflow long long and
        // a negative value can still reach INT_MIN exactly.
        if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
    }
    value = negative ? -value : value;
    // For example "99999999999" gives INT_MAX, "-99999999999" gives INT_MIN and "12abc" gives 12.
    if (value > INT_MAX) return INT_MAX;
    return value < INT_MIN ? INT_MIN : static_cast<int>(value);
}
