/*
 * Gives the file transfer window its fixed title.
 */
#include "tools/VuroFilesDoc.h"

void CVuroFilesDoc::UpdateTitle()
{
    SetTitle(QStringLiteral("Transferts de Fichiers"));
}
