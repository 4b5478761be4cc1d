/*
 * Builds the file transfer form: a titled group box and an icon-mode list placed in form units,
 * with a minimum form size.
 */
#include "tools/VuroFilesView.h"

#include "res/Resource.h"

#include <QGroupBox>
#include <QListWidget>

CVuroFilesView::CVuroFilesView(framework::Document* document)
    : FormView(document, res::IDD_VUROFILES_FORM)
{
    auto* group = AddControl<QGroupBox>(res::IDC_STATIC, 4, 2, 315, 125);
    group->setTitle(QStringLiteral("Transferts de Fichiers"));
    auto* list = AddControl<QListWidget>(res::IDC_FILES_LIST, 151, 43, 60, 50);
    list->setViewMode(QListView::IconMode);
    list->setAccessibleName(QStringLiteral("List1"));
    list->setFrameShape(QFrame::StyledPanel);
    // Unlike the debug form, there is no layout table: only this minimum size.
    Form()->setMinimumSize(Units().X(320), Units().Y(200));
}
