#pragma once

#include <stdexcept>

// A text or list item that the language does not supply, found by a handler:
// thrown, it stops the handler, and the dialog layer's guard shows the error
// box "Encountered an improper argument."; the window stays usable.
class ImproperArgument : public std::out_of_range {
public:
    using std::out_of_range::out_of_range;
};
