/*
 * Compares and hashes profile names without regard to letter case. Fold maps each capital in its
 * ranges to the paired small letter. Equal accepts two names when each pair of units is identical
 * or folds to the same unit. Hash folds before mixing, so names that compare equal always hash
 * alike.
 */
#include "lang/ProfileName.h"

char16_t ProfileName::Fold(char16_t unit) {
    // Example: 'K' (0x4B) folds to 'k' (0x6B); every other unit below 0x80 stays.
    if (unit < 0x80) return unit >= u'A' && unit <= u'Z' ? unit + 0x20 : unit;
    if (unit >= 0xC0 && unit <= 0xDE && unit != 0xD7) return unit + 0x20;
    if (unit >= 0x0100 && unit <= 0x017F) return FoldLatinExtendedA(unit);
    if (unit >= 0x0391 && unit <= 0x03AB && unit != 0x03A2) return unit + 0x20;
    if (unit >= 0x0410 && unit <= 0x042F) return unit + 0x20;
    if (unit >= 0x0400 && unit <= 0x040F) return unit + 0x50;
    return unit;
}

char16_t ProfileName::FoldLatinExtendedA(char16_t unit) {
    // Capital and small letters alternate; the pairing shifts at U+0138 and U+0149.
    const bool oddPaired = (unit >= 0x0139 && unit <= 0x0148) || (unit >= 0x0179 && unit <= 0x017E);
    const bool evenPaired = (unit <= 0x0137 && unit != 0x0130) || (unit >= 0x014A && unit <= 0x0177);
    if (unit == 0x0178) return 0x00FF;
    // Example: 0x0100 is even in the even-paired run and becomes 0x0101; 0x0139 is odd in the
    // odd-paired run and becomes 0x013A.
    if ((oddPaired && unit % 2 == 1) || (evenPaired && unit % 2 == 0)) return unit + 1;
    return unit;
}

bool ProfileName::Equal(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i] && Fold(a[i]) != Fold(b[i])) return false;
    return true;
}

size_t ProfileName::Hash(std::u16string_view name) {
    // FNV-1a over the folded units.
    size_t hash = 14695981039346656037ull;
    for (char16_t unit : name) {
        hash ^= Fold(unit);
        hash *= 1099511628211ull;
    }
    return hash;
}
