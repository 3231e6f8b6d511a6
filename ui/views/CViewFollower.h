#pragma once
#include <QObject>
#include <QString>

#include <functional>

class QAbstractScrollArea;
class QToolButton;

// Whether a capture view keeps its newest record in sight as records
// arrive, and the button that brings it back there. A view follows only
// while it shows its end, as a terminal does: scrolling away by any means
// (wheel, keys, the scroll bar) stops following, and so does a selection
// (the view says so through Stop). The button, End and Ctrl+End resume it,
// and so does scrolling back to the very end while nothing is selected.
// The button shows, at the bottom right of the view, only while the view
// does not follow.
//
// The view brackets its own changes (records added, rows dropped, text
// cut) with a CUpdate, so that only the user's scrolling counts.
class CViewFollower : public QObject {
    Q_OBJECT
  public:
    // onResume brings the newest output into sight: the follower has set
    // itself following when it is called. hasSelection tells whether the
    // view has a selection.
    CViewFollower(QAbstractScrollArea* pArea, std::function<void()> onResume,
                  std::function<bool()> hasSelection);

    bool IsFollowing() const { return m_bFollowing; }
    void Stop();
    // Follows again and brings the end into sight (the button, End).
    void Resume();
    // A view that was emptied follows again; there is nothing to bring
    // into sight.
    void Reset();

    // The button's label and its tooltip, also its accessible name and
    // description.
    void SetTexts(const QString& strLabel, const QString& strTip);
    QToolButton* GetButton() const { return m_pButton; }

    // Scroll bar moves while one of these lives are the view's own.
    class CUpdate {
      public:
        explicit CUpdate(CViewFollower& follower) : m_follower(follower) {
            ++m_follower.m_nUpdates;
        }
        ~CUpdate() { --m_follower.m_nUpdates; }
        CUpdate(const CUpdate&) = delete;
        CUpdate& operator=(const CUpdate&) = delete;

      private:
        CViewFollower& m_follower;
    };
    bool IsUpdating() const { return m_nUpdates > 0; }

  protected:
    bool eventFilter(QObject* pObject, QEvent* pEvent) override;

  private:
    void SetFollowing(bool bFollowing);
    void OnScrolled(int nValue);
    void OnRangeChanged();
    void PlaceButton();

    QAbstractScrollArea* m_pArea;
    QToolButton* m_pButton;
    std::function<void()> m_onResume;
    std::function<bool()> m_hasSelection;
    bool m_bFollowing = true;
    int m_nUpdates = 0;
};
