#pragma once
#include <QMdiSubWindow>

class CCaptureView;
class QAction;

// The single child window of the main frame, holding the capture's view.
// It has a caption and a resizable border but no system menu and no
// minimise, maximise or close buttons: the layout commands replace it, the
// user never closes it. It always fills the main frame's workspace: after
// every move or resize of its own, and whenever the workspace changes size,
// it tiles the workspace again.
class ComChildFrame : public QMdiSubWindow {
    Q_OBJECT
  public:
    // The view becomes the frame's widget and is owned by it. Whoever adds
    // the frame to the workspace deletes it when the layout changes.
    ComChildFrame(const QString& strCaption, QWidget* pView, CCaptureView* pCaptureView);

    const QString& GetCaption() const { return m_strCaption; }
    CCaptureView* GetCaptureView() const { return m_pCaptureView; }

    // Tiles the child windows of the workspace, which makes this one, the
    // only child, fill it.
    void TileChildren();
    // The view's context menu: these commands, in this order (null ones are
    // left out).
    void SetContextCommands(const QList<QAction*>& commands);

  protected:
    void showEvent(QShowEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;
    void moveEvent(QMoveEvent* pEvent) override;
    bool eventFilter(QObject* pObject, QEvent* pEvent) override;

  private:
    QString m_strCaption;
    CCaptureView* m_pCaptureView;
    bool m_bTiling = false;
};
