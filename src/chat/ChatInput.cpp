#include "chat/ChatInput.h"

#include "res/ChatPalette.h"

#include <QComboBox>
#include <iterator>

namespace {

constexpr int kRainbow = 11;
const char* const kColourNames[] = {"Noir", "Bleu",      "Rouge",   "Rose", "Orange", "Gris",
                                    "Bleu Nuit", "Bordeau", "Vert", "Mauve", "Or",   "Arc-en-ciel"};
const char* const kModeNames[] = {"Murmurer", "Parler", "Hurler", "Vague"};

} // namespace

void FillColourList(QComboBox* list)
{
    // Each name in its colour in the open list; no swatch, so that the closed
    // box keeps its room for the longest name.
    for (int i = 0; i < int(std::size(kColourNames)); ++i) {
        list->addItem(QString::fromUtf8(kColourNames[i]));
        if (i != kRainbow)
            list->setItemData(i, CChatPalette::ChatColor(i), Qt::ForegroundRole);
    }
}

void FillModeList(QComboBox* list)
{
    for (const char* name : kModeNames)
        list->addItem(QString::fromUtf8(name));
}

std::string WithoutSeparators(std::string text)
{
    for (char& c : text)
        if (c == '\t' || c == '\n' || c == '\r')
            c = ' ';
    return text;
}
