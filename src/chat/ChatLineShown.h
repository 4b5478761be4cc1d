#pragma once

#include "chat/ChatLine.h"

#include <QColor>

class CChatRichEdit;

// How the room and dialogue windows put their lines in the chat text.

// The soft background of a line that names the user: pale enough that every
// palette colour stays readable on it.
QColor MentionBackground();

// Appends a line and sets its start: the pseudonym and "> " in the sender's
// colour, the time stamp when stamps are shown, then the text.
void ShowChatLine(CChatRichEdit& text, ChatLine& line, bool stamps);

// Shows a line's new text in the place of the text it had (previous); its
// start, pseudonym, stamp and background stay.
void ReplaceChatLineText(CChatRichEdit& text, const ChatLine& line, const std::string& previous, bool stamps);

// Adds (stamps true) or removes the time stamp of every line shown, right
// after its pseudonym, and moves the lines' starts with the text.
void ToggleChatStamps(CChatRichEdit& text, ChatLineList& lines, bool stamps);
