#pragma once

#include <memory>
#include <optional>

namespace framework {

// The keyboard's lock lights.
struct LockIndicators {
    bool caps = false;
    bool num = false;
    bool scroll = false;
};

// Reads the lock lights from the window system.
class LockIndicatorReader {
public:
    virtual ~LockIndicatorReader() = default;
    // Nothing when the window system cannot tell now.
    virtual std::optional<LockIndicators> Read() = 0;
};

// The X server's lights (XKB) when the program runs on X11; nullptr on a
// platform that does not tell them.
std::unique_ptr<LockIndicatorReader> MakeSystemLockIndicatorReader();

} // namespace framework
