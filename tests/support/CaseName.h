#pragma once

#include <concepts>
#include <ostream>
#include <string>
#include <string_view>

// Every row of a case table carries a `name` saying what it tests. With this
// PrintTo in the namespace of the rows (`using testsupport::PrintTo;`),
// listings and failure messages show that name instead of a dump of the row's
// bytes, and testing::PrintToStringParamName() names the cases by it.
namespace testsupport {

template <class Case>
concept NamedCase = requires(const Case& c) {
    {std::string_view(c.name)};
};

template <NamedCase Case>
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

}  // namespace testsupport
