#pragma once

#include "chat/VuroClient3Doc.h"

// The file transfer window's document: a reserved window kind with no data yet.
class CVuroFilesDoc : public CVuroClient3Doc {
    Q_OBJECT
public:
    using CVuroClient3Doc::CVuroClient3Doc;

    void UpdateTitle() override;
};
