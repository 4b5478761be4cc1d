#include "app/SessionFrame.h"

CSessionFrame::CSessionFrame()
    : m_sessionManager(std::make_unique<CChatSessionManager>())
{
}

CSessionFrame::~CSessionFrame() = default;
