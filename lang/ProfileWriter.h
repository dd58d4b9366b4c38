#pragma once

#include <string>
#include <string_view>

#include "lang/FileEncoding.h"
#include "lang/ProfileLine.h"
#include "lang/TextLines.h"

// Writes one key of a private-profile file the way the platform does: the key's
// line is updated in place, a new key goes after the last key of its section, a
// new section is appended at the end. Every other byte stays as it was (comments,
// order, line endings, encoding and byte-order mark), and the file keeps its
// identity (see FileRewrite). A file that does not exist is not created: the
// program never writes a language file of its own.
class ProfileWriter {
public:
    // False when nothing was written: the file is absent, read-only, not a regular
    // file, a link another user made, too large, a damaged UTF-16 file, or the
    // names or value cannot be written as one line. True without a write when
    // the file already holds the value.
    static bool WriteString(const std::string& path, std::u16string_view section, std::u16string_view key,
                            std::u16string_view value);

    // The new content of a file holding bytes; false when it cannot be edited.
    static bool Edit(const std::string& bytes, std::u16string_view section, std::u16string_view key,
                     std::u16string_view value, std::string& edited);

private:
    // A value's place in the file, in bytes.
    struct Span {
        size_t begin;
        size_t end;
    };

    ProfileWriter(const std::string& bytes, FileEncoding encoding);

    static bool IsWritable(std::u16string_view section, std::u16string_view key, std::u16string_view value);
    // Calls visit(line in bytes of the file, its decoded content) for every
    // line until it returns false. Decodes one line at a time, so that a file
    // of many lines costs no more memory than a file of one.
    template <typename Visitor>
    void ForEachLine(Visitor&& visit) const;
    std::string LineEnding() const;
    // True when the last line has no line ending.
    bool EndsWithoutLineEnding() const;
    Span ValueBytes(const TextLine& line, const ProfileLine& parsed) const;
    // The file with the bytes of span replaced by inserted.
    std::string Splice(Span span, std::string_view inserted) const;
    std::string InsertAfter(const TextLine& line, std::u16string_view keyLine) const;
    std::string AppendSection(std::u16string_view section, std::u16string_view keyLine) const;
    std::string Apply(std::u16string_view section, std::u16string_view key, std::u16string_view value) const;

    const std::string& m_bytes;
    FileEncoding m_encoding;
};
