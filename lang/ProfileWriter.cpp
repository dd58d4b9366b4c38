/*
 * Edits one key of a profile file as raw bytes. Edit detects the encoding and refuses names or
 * values that would not read back. A writer then walks the lines once with ProfileLine to find the
 * first section of that name and, in it, the key or its last key. The result is a single splice
 * into the original bytes: the value's bytes are replaced, a key line is inserted after the place
 * found, or a section is appended at the end. Line positions are byte offsets in the file, BOM
 * included.
 */
#include "lang/ProfileWriter.h"

#include "fileio/FileRewrite.h"
#include "lang/ProfileFile.h"
#include "lang/ProfileLine.h"
#include "lang/ProfileName.h"

namespace {

bool HasAnyOf(std::u16string_view text, std::u16string_view units) {
    return text.find_first_of(units) != std::u16string_view::npos;
}

}  // namespace

bool ProfileWriter::WriteString(const std::string& path, std::u16string_view section, std::u16string_view key,
                                std::u16string_view value) {
    // The callback is handed the file's bytes and fills edited; whether the file is then written
    // is left to FileRewrite, under the profile's size cap.
    return FileRewrite::Apply(path, ProfileFile::kMaxFileBytes,
                              [&](const std::string& bytes, std::string& edited) {
                                  return Edit(bytes, section, key, value, edited);
                              });
}

bool ProfileWriter::Edit(const std::string& bytes, std::u16string_view section, std::u16string_view key,
                         std::u16string_view value, std::string& edited) {
    FileEncoding encoding = FileEncoding::Detect(bytes);
    // An odd byte count means a damaged UTF-16 file; what we added would be misaligned.
    if (!IsWritable(section, key, value) ||
        (encoding.IsUtf16() && (bytes.size() - encoding.BomSize()) % 2 != 0))
        return false;
    ProfileWriter writer(bytes, encoding);
    edited = writer.Apply(section, key, value);
    return true;
}

bool ProfileWriter::IsWritable(std::u16string_view section, std::u16string_view key,
                               std::u16string_view value) {
    // Anything that would not read back as the same section, key and value.
    const std::u16string_view lineBreaks(u"\r\n\0", 3);
    // A key starting with '[' or ';' would read back as a section or a comment, a ']' in a section
    // would end its name early, and an '=' in a key would split it.
    return !section.empty() && !key.empty() && !HasAnyOf(section, lineBreaks) && !HasAnyOf(key, lineBreaks) &&
           !HasAnyOf(value, lineBreaks) && !HasAnyOf(section, u"]") && !HasAnyOf(key, u"=") &&
           key.front() != u'[' && key.front() != u';';
}

ProfileWriter::ProfileWriter(const std::string& bytes, FileEncoding encoding)
    : m_bytes(bytes), m_encoding(encoding) {}

template <typename Visitor>
void ProfileWriter::ForEachLine(Visitor&& visit) const {
    const size_t bom = m_encoding.BomSize();
    const std::string_view body = std::string_view(m_bytes).substr(bom);
    if (m_encoding.IsUtf16()) {
        // UTF-16 units map to bytes one to two, so split the decoded text.
        const std::u16string decoded = m_encoding.Decode(body);
        const std::u16string_view text(decoded);
        TextLines::Walk(text, [&](const TextLine& line) {
            // Each decoded unit is two bytes, so unit offsets are doubled and the BOM added back
            // to give positions in m_bytes.
            return visit(TextLine{bom + 2 * line.begin, bom + 2 * line.contentEnd, bom + 2 * line.end},
                         text.substr(line.begin, line.contentEnd - line.begin));
        });
        return;
    }
    TextLines::Walk(body, [&](const TextLine& line) {
        // Line breaks are found in the raw bytes; only this line's content is decoded.
        const std::u16string text = m_encoding.Decode(body.substr(line.begin, line.contentEnd - line.begin));
        return visit(TextLine{bom + line.begin, bom + line.contentEnd, bom + line.end},
                     std::u16string_view(text));
    });
}

std::string ProfileWriter::Apply(std::u16string_view section, std::u16string_view key,
                                 std::u16string_view value) const {
    std::u16string keyLine(key);
    keyLine.append(u"=").append(value);
    // place points at the line to insert after: the matching section's header, then each later key
    // of that section. header and lastKey are copies because the TextLine handed to the visitor is
    // a temporary of one call.
    const TextLine* place = nullptr;
    TextLine header{};
    TextLine lastKey{};
    bool replace = false;
    Span valueBytes{};
    ForEachLine([&](const TextLine& bytes, std::u16string_view text) {
        const ProfileLine line = ProfileLine::Parse(text);
        if (line.GetKind() == ProfileLine::Kind::Section) {
            // Only the first section of that name is read, so only it is written.
            if (place != nullptr) return false;
            if (ProfileName::Equal(line.Name(), section)) {
                header = bytes;
                place = &header;
            }
        } else if (line.GetKind() == ProfileLine::Kind::Key && place != nullptr) {
            // A matching key stops the walk at once, so only its first occurrence is changed, the
            // same one a read finds.
            replace = ProfileName::Equal(line.Name(), key);
            if (replace) {
                valueBytes = ValueBytes(bytes, line);
                return false;
            }
            lastKey = bytes;
            place = &lastKey;
        }
        return true;
    });
    if (replace) return Splice(valueBytes, m_encoding.Encode(value));
    // Example: "[a]\r\nx=1\r\n" with section a, key y and value 2 leaves place at the x=1 line and
    // inserts "y=2\r\n" after it. With section b, place stays null and "[b]\r\ny=2\r\n" is
    // appended.
    return place == nullptr ? AppendSection(section, keyLine) : InsertAfter(*place, keyLine);
}

ProfileWriter::Span ProfileWriter::ValueBytes(const TextLine& line, const ProfileLine& parsed) const {
    // The parsed offsets count units from the line's start, so doubling them gives bytes. The span
    // includes any quotes, which are replaced along with the old value.
    if (m_encoding.IsUtf16())
        return {line.begin + 2 * parsed.RawValueBegin(), line.begin + 2 * parsed.RawValueEnd()};
    // '=', blanks and quotes are single bytes below 0x40 in every ASCII-based
    // code set, never part of another character: find the value in the bytes.
    const std::string_view content(m_bytes.data() + line.begin, line.contentEnd - line.begin);
    size_t begin = content.find('=') + 1;
    size_t end = content.size();
    while (begin < end && (content[begin] == ' ' || content[begin] == '\t')) ++begin;
    while (end > begin && (content[end - 1] == ' ' || content[end - 1] == '\t')) --end;
    // Example: content "k = v" has '=' at 2; begin moves from 3 past the blank to 4 and end stays
    // 5, giving the byte span of "v".
    return {line.begin + begin, line.begin + end};
}

std::string ProfileWriter::Splice(Span span, std::string_view inserted) const {
    std::string result;
    result.reserve(m_bytes.size() - (span.end - span.begin) + inserted.size());
    result.append(m_bytes, 0, span.begin).append(inserted).append(m_bytes, span.end);
    return result;
}

// The first line's ending: every line but the last has one.
std::string ProfileWriter::LineEnding() const {
    // CRLF in the file's encoding is the default when no line has an ending, as in an empty file
    // or a single unterminated line.
    std::string ending = m_encoding.Encode(u"\r\n");
    ForEachLine([&](const TextLine& line, std::u16string_view) {
        // Copied from the raw bytes, so LF, CR or CRLF is kept in the encoding's own byte width.
        if (line.end > line.contentEnd) ending = m_bytes.substr(line.contentEnd, line.end - line.contentEnd);
        return false;
    });
    return ending;
}

bool ProfileWriter::EndsWithoutLineEnding() const {
    const std::string_view body = std::string_view(m_bytes).substr(m_encoding.BomSize());
    if (body.empty()) return false;
    if (!m_encoding.IsUtf16()) return body.back() != '\r' && body.back() != '\n';
    // The last two bytes form one UTF-16 unit; Edit has already refused a body of odd length.
    const std::u16string last = m_encoding.Decode(body.substr(body.size() - 2));
    return last != u"\r" && last != u"\n";
}

std::string ProfileWriter::InsertAfter(const TextLine& line, std::u16string_view keyLine) const {
    const std::string ending = LineEnding();
    const std::string encoded = m_encoding.Encode(keyLine);
    // A last line without an ending stays without one.
    const std::string inserted = line.end == line.contentEnd ? ending + encoded : encoded + ending;
    return Splice({line.end, line.end}, inserted);
}

std::string ProfileWriter::AppendSection(std::u16string_view section, std::u16string_view keyLine) const {
    const std::string ending = LineEnding();
    std::u16string header(u"[");
    header.append(section).append(u"]");
    // An empty body gives false here, so a section appended to an empty file starts at its first
    // byte.
    std::string added = EndsWithoutLineEnding() ? ending : std::string();
    added += m_encoding.Encode(header) + ending;
    added += m_encoding.Encode(keyLine) + ending;
    return Splice({m_bytes.size(), m_bytes.size()}, added);
}
