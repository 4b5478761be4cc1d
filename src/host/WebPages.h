#pragma once

#include <string>

// The web pages a window opens in the browser, with the session of a room window.
class IWebPages {
public:
    virtual ~IWebPages() = default;

    // The web page of that kind with the session of the room window keyed
    // key (numbered number when the key is empty); nothing without one.
    virtual void OpenWebPage(int kind, const std::string& text, int number, const std::string& key) = 0;
};
