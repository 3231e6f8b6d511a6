/*
 * Wraps an edit view in a child frame, making a new view when none is passed.
 */
#include "ui/ComEditFrame.h"

#include "ui/ComEditView.h"

ComEditFrame::ComEditFrame(const QString& strCaption)
    : ComEditFrame(strCaption, new ComEditView()) {}

ComEditFrame::ComEditFrame(const QString& strCaption, ComEditView* pView)
    : ComChildFrame(strCaption, pView, pView), m_pView(pView) {}
