#pragma once

#include "framework/FormView.h"

// The file transfer window's form (template 123): a group box and an empty list.
class CVuroFilesView : public framework::FormView {
    Q_OBJECT
public:
    explicit CVuroFilesView(framework::Document* document);
};
