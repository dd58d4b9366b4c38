// The provisioning profile reader over arbitrary bytes, with the demo language
// file's item texts. Two checks beyond "no crash": a profile is refused only
// with an InputError, and the nesting scan never counts less than the TOML
// parser nests: wherever the scan allows the parser to run, the deepest
// container of what it parses is no deeper than the scan said.
#include <toml++/toml.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "lang/CLangIni.h"
#include "provision/InputError.h"
#include "provision/ItemTexts.h"
#include "provision/Profile.h"
#include "provision/TomlNesting.h"

namespace {

// A fixed moment, so that a zone's offset is the same in every run.
constexpr time_t kNow = 1700000000;
// Deep enough to catch a scan that counts too little, shallow enough for the parser's stack.
constexpr size_t kParserSafeDepth = 64;

size_t Depth(const toml::node& node) {
    size_t deepest = 0;
    if (const toml::table* table = node.as_table()) {
        for (const auto& [key, value] : *table) deepest = std::max(deepest, Depth(value));
    } else if (const toml::array* array = node.as_array()) {
        for (const toml::node& element : *array) deepest = std::max(deepest, Depth(element));
    } else {
        return 0;
    }
    return deepest + 1;
}

void CheckNestingScan(std::string_view text) {
    if (TomlNesting::FirstBeyond(text, kParserSafeDepth)) return;
    toml::table document;
    try {
        document = toml::parse(text);
    } catch (const toml::parse_error&) {
        return;
    }
    const size_t containers = Depth(document) - 1;  // the document itself is no level
    if (containers > 0 && !TomlNesting::FirstBeyond(text, containers - 1)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const ItemTexts texts{CLangIni(VELMORA_DEMO_LANG)};
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        Profile::Parse(text, "fuzz.toml", texts, kNow);
    } catch (const InputError&) {
        // A refused profile is an expected outcome.
    }
    CheckNestingScan(text);
    return 0;
}
