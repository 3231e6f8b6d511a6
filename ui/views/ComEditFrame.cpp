#include "ui/views/ComEditFrame.h"

#include "ui/views/ComEditView.h"

ComEditFrame::ComEditFrame(const QString& strCaption)
    : ComEditFrame(strCaption, new ComEditView()) {}

ComEditFrame::ComEditFrame(const QString& strCaption, ComEditView* pView)
    : ComChildFrame(strCaption, pView, pView), m_pView(pView) {}
