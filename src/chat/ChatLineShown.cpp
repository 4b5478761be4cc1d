#include "chat/ChatLineShown.h"

#include "chat/ChatRichEdit.h"
#include "chat/VuroPVDoc.h"

namespace {
constexpr int kBlack = 0;
constexpr int kSpeak = 1;
} // namespace

QColor MentionBackground()
{
    return QColor(255, 246, 196);
}

void ShowChatLine(CChatRichEdit& text, ChatLine& line, bool stamps)
{
    line.start = text.TextLength();
    const bool bold = line.highlight != 0;
    if (!line.senderPseudo.empty())
        text.Append(line.senderPseudo + "> ", line.category, kSpeak, bold);
    if (stamps)
        text.Append(TimeStamp(line.time), kBlack, kSpeak, bold);
    text.AppendLine(line.text, line.colour, line.mode, bold);
    if (line.mention)
        text.SetLineBackground(line.start, MentionBackground());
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
