#pragma once
#include "core/FrameTableText.h"
#include "frames/FrameOptions.h"
#include "ui/views/ComChildFrame.h"

class ComFramesView;

// The child window of the layout "Rahmen", holding the frames view.
class ComFramesFrame : public ComChildFrame {
    Q_OBJECT
  public:
    ComFramesFrame(const QString& strCaption, const QStringList& headers,
                   const FrameTableTexts& texts, const FrameOptions& options);

    ComFramesView* GetView() const { return m_pView; }

  private:
    ComFramesFrame(const QString& strCaption, ComFramesView* pView);

    ComFramesView* m_pView;
};
