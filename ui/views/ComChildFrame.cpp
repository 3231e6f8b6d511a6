#include "ui/views/ComChildFrame.h"

#include <QAction>
#include <QEvent>
#include <QMdiArea>

ComChildFrame::ComChildFrame(const QString& strCaption, QWidget* pView, CCaptureView* pCaptureView)
    : QMdiSubWindow(nullptr, Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_strCaption(strCaption), m_pCaptureView(pCaptureView) {
    setSystemMenu(nullptr);
    setWindowTitle(m_strCaption);
    setWidget(pView);
}

void ComChildFrame::TileChildren() {
    QMdiArea* pArea = mdiArea();
    if (pArea == nullptr || m_bTiling || !isVisible()) {
        return;
    }
    // Tiling moves and resizes this frame, which would ask for tiling again.
    m_bTiling = true;
    pArea->tileSubWindows();
    m_bTiling = false;
}

void ComChildFrame::SetContextCommands(const QList<QAction*>& commands) {
    QWidget* pView = widget();
    if (pView == nullptr)
        return;
    // The commands themselves, so the menu shows their shortcuts and state
    // and runs them as the main menu does.
    pView->setContextMenuPolicy(Qt::ActionsContextMenu);
    for (QAction* pCommand : commands)
        if (pCommand != nullptr)
            pView->addAction(pCommand);
}

void ComChildFrame::showEvent(QShowEvent* pEvent) {
    QMdiSubWindow::showEvent(pEvent);
    TileChildren();
}

void ComChildFrame::resizeEvent(QResizeEvent* pEvent) {
    QMdiSubWindow::resizeEvent(pEvent);
    TileChildren();
}

void ComChildFrame::moveEvent(QMoveEvent* pEvent) {
    QMdiSubWindow::moveEvent(pEvent);
    TileChildren();
}

bool ComChildFrame::eventFilter(QObject* pObject, QEvent* pEvent) {
    const bool bResult = QMdiSubWindow::eventFilter(pObject, pEvent);
    if (pObject == parentWidget() && pEvent->type() == QEvent::Resize) {
        TileChildren();
    }
    return bResult;
}
