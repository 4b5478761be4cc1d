#pragma once

#include <string>

// The debug window's way onto the wire.
class IRawTraffic {
public:
    virtual ~IRawTraffic() = default;

    // Writes text byte for byte on the first chat connection; nothing without one.
    virtual void SendRawToFirst(const std::string& text) = 0;
};
