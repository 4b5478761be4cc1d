#include "app/SessionFrame.h"

CSessionFrame::CSessionFrame() = default;

CSessionFrame::~CSessionFrame() = default;
