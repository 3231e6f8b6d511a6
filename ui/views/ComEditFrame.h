#pragma once
#include "ui/views/ComChildFrame.h"

class ComEditView;

// The child window of the layout "Horizontal", holding the edit view.
class ComEditFrame : public ComChildFrame {
    Q_OBJECT
  public:
    explicit ComEditFrame(const QString& strCaption);

    ComEditView* GetView() const { return m_pView; }

  private:
    ComEditFrame(const QString& strCaption, ComEditView* pView);

    ComEditView* m_pView;
};
