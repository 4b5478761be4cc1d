#pragma once

#include "controls/ColorListBox.h"
#include "framework/Cp1252.h"

#include <QStringList>

// The entries of a coloured list as the user reads them, in display order.
inline QStringList ListTexts(const CColorListBox& list)
{
    QStringList texts;
    for (int i = 0; i < list.GetCount(); ++i)
        texts << framework::FromCp1252(list.GetText(i));
    return texts;
}
