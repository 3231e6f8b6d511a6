#pragma once
#include "ui/views/ComChildFrame.h"

class ComListView;

// The child window of the layout "Vertikal", holding the list view.
class ComListFrame : public ComChildFrame {
    Q_OBJECT
  public:
    // strCaption is the frame's caption, headers the list's column headings.
    ComListFrame(const QString& strCaption, const QStringList& headers);

    ComListView* GetView() const { return m_pView; }

  private:
    ComListFrame(const QString& strCaption, ComListView* pView);

    ComListView* m_pView;
};
