/*
 * Builds the list view and hands it to the child frame base, keeping a typed pointer to it.
 */
#include "ui/views/ComListFrame.h"

#include "ui/views/ComListView.h"

ComListFrame::ComListFrame(const QString& strCaption, const QStringList& headers)
    : ComListFrame(strCaption, new ComListView(headers)) {}

ComListFrame::ComListFrame(const QString& strCaption, ComListView* pView)
    : ComChildFrame(strCaption, pView, pView), m_pView(pView) {}
