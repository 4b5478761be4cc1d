#pragma once

#include <chrono>
#include <deque>
#include <string>

// One shown line of a room or private-dialogue window. Text is Windows-1252.
struct ChatLine {
    std::string senderKey;    // empty for a notice
    std::string senderPseudo; // shown before the text; empty for a notice
    int category = 0;         // member category of the sender: the pseudonym's colour
    std::string text;
    int colour = 2;           // palette index of the text
    int mode = 1;             // speaking mode
    int highlight = 0;        // 1: shown in bold
    int start = 0;            // character offset of the line in the window's text
    std::chrono::system_clock::time_point time;
};

// The lines of a window in display order.
using ChatLineList = std::deque<ChatLine>;
