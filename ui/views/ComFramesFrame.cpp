/*
 * Wraps a newly created frames view in a child window.
 */
#include "ui/views/ComFramesFrame.h"

#include "ui/views/ComFramesView.h"

// Delegates so that the one new view can be handed to the base class and kept in m_pView.
ComFramesFrame::ComFramesFrame(const QString& strCaption, const QStringList& headers,
                               const FrameTableTexts& texts, const FrameOptions& options)
    : ComFramesFrame(strCaption, new ComFramesView(headers, texts, options)) {}

ComFramesFrame::ComFramesFrame(const QString& strCaption, ComFramesView* pView)
    : ComChildFrame(strCaption, pView, pView), m_pView(pView) {}
