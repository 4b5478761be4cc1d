#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <string>
#include <vector>

// One shown line of a room or private-dialogue window. Text is Windows-1252.
struct ChatLine {
    std::string senderKey;    // empty for a notice
    std::string senderPseudo; // shown before the text; empty for a notice
    int category = 0;         // member category of the sender: the pseudonym's colour
    std::string text;
    int colour = 2;           // palette index of the text
    int mode = 1;             // speaking mode
    int highlight = 0;        // 1: shown in bold
    bool mention = false;     // names the user: shown on a soft background
    int start = 0;            // character offset of the line in the window's text
    std::chrono::system_clock::time_point time;
};

// The lines of a window in display order.
using ChatLineList = std::deque<ChatLine>;
// Some lines of a window, in display order.
using ChatLineRefs = std::vector<const ChatLine*>;

// A window keeps at most kMaxChatLines lines; beyond, the oldest
// kTrimChatLines go in one step, from the shown text as well.
inline constexpr std::size_t kMaxChatLines = 5000;
inline constexpr std::size_t kTrimChatLines = 500;

// Once the list holds more than kMaxChatLines lines, drops the oldest
// kTrimChatLines and moves the starts of the lines kept back to the same
// text. Answers how many characters the dropped lines took in the shown
// text, for the view to remove in turn; 0 when nothing went.
inline int TrimOldestLines(ChatLineList& lines)
{
    if (lines.size() <= kMaxChatLines)
        return 0;
    const int cut = lines[kTrimChatLines].start;
    lines.erase(lines.begin(), lines.begin() + std::ptrdiff_t(kTrimChatLines));
    for (ChatLine& line : lines)
        line.start -= cut;
    return cut;
}
