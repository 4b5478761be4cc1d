#include "chat/ChatLineShown.h"

#include "chat/ChatRichEdit.h"
#include "chat/VuroPVDoc.h"

#include <ctime>

namespace {
constexpr int kBlack = 0;
constexpr int kSpeak = 1;

// The shown form of a line's stamp: a busy room stamps many lines within
// one second, converted once.
const QString& ShownStamp(std::chrono::system_clock::time_point time)
{
    static std::time_t lastSeconds = -1;
    static QString shown;
    const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
    if (seconds != lastSeconds) {
        lastSeconds = seconds;
        shown = QString::fromLatin1(TimeStamp(time));
    }
    return shown;
}
} // namespace

QColor MentionBackground()
{
    return QColor(255, 246, 196);
}

void ShowChatLine(CChatRichEdit& text, ChatLine& line, bool stamps)
{
    line.start = text.TextLength();
    const bool bold = line.highlight != 0;
    // The line's pieces are one change of the text.
    const CChatRichEdit::EditBatch batch(text);
    if (!line.senderPseudo.empty())
        text.Append(line.senderPseudo + "> ", line.category, kSpeak, bold);
    if (stamps)
        text.AppendShown(ShownStamp(line.time), kBlack, kSpeak, bold);
    text.AppendLine(line.text, line.colour, line.mode, bold);
    if (line.mention)
        text.SetLineBackground(line.start, MentionBackground());
}

void ReplaceChatLineText(CChatRichEdit& text, const ChatLine& line, const std::string& previous, bool stamps)
{
    int at = line.start + CChatRichEdit::PrefixLength(line);
    if (stamps)
        at += CChatRichEdit::DisplayedLength(TimeStamp(line.time));
    const CChatRichEdit::EditBatch batch(text);
    text.InsertAt(at, line.text, line.colour, line.mode, line.highlight != 0);
    text.RemoveAt(at + CChatRichEdit::DisplayedLength(line.text), CChatRichEdit::DisplayedLength(previous));
}

void ToggleChatStamps(CChatRichEdit& text, ChatLineList& lines, bool stamps)
{
    // Every line before this one has gained or lost a stamp already: its
    // start moves by all of them. All stamps come or go in one edit.
    const CChatRichEdit::EditBatch batch(text);
    int total = 0;
    for (ChatLine& line : lines) {
        const std::string stamp = TimeStamp(line.time);
        const int length = CChatRichEdit::DisplayedLength(stamp);
        if (stamps) {
            line.start += total;
            text.InsertAt(line.start + CChatRichEdit::PrefixLength(line), stamp, kBlack, kSpeak, line.highlight != 0);
        } else {
            line.start -= total;
            text.RemoveAt(line.start + CChatRichEdit::PrefixLength(line), length);
        }
        total += length;
    }
}
