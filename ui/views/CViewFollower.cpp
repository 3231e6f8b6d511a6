#include "ui/views/CViewFollower.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QKeyEvent>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>

namespace {

// Room between the button and the view's edges.
constexpr int kButtonMargin = 8;

} // namespace

CViewFollower::CViewFollower(QAbstractScrollArea* pArea, std::function<void()> onResume,
                             std::function<bool()> hasSelection)
    : QObject(pArea), m_pArea(pArea), m_pButton(new QToolButton(pArea)),
      m_onResume(std::move(onResume)), m_hasSelection(std::move(hasSelection)) {
    m_pButton->setObjectName(QStringLiteral("followButton"));
    m_pButton->setIcon(pArea->style()->standardIcon(QStyle::SP_ArrowDown));
    m_pButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Reached by Tab from the view, and by a click.
    m_pButton->setFocusPolicy(Qt::StrongFocus);
    m_pButton->setCursor(Qt::ArrowCursor);
    m_pButton->hide();
    connect(m_pButton, &QToolButton::clicked, this, [this] {
        // The button goes as it is pressed: the keyboard goes back to the view.
        const bool bHadFocus = m_pButton->hasFocus();
        Resume();
        if (bHadFocus)
            m_pArea->setFocus(Qt::OtherFocusReason);
    });

    const QScrollBar* pBar = pArea->verticalScrollBar();
    connect(pBar, &QScrollBar::valueChanged, this, &CViewFollower::OnScrolled);
    connect(pBar, &QScrollBar::rangeChanged, this, &CViewFollower::OnRangeChanged);
    pArea->installEventFilter(this);
    pArea->viewport()->installEventFilter(this);
}

void CViewFollower::SetTexts(const QString& strLabel, const QString& strTip) {
    m_pButton->setText(strLabel);
    m_pButton->setToolTip(strTip);
    m_pButton->setAccessibleName(strLabel);
    m_pButton->setAccessibleDescription(strTip);
    PlaceButton();
}

void CViewFollower::Stop() {
    SetFollowing(false);
}

void CViewFollower::Resume() {
    SetFollowing(true);
    const CUpdate update(*this);
    if (m_onResume)
        m_onResume();
    QScrollBar* pBar = m_pArea->verticalScrollBar();
    pBar->setValue(pBar->maximum());
}

void CViewFollower::Reset() {
    SetFollowing(true);
}

void CViewFollower::SetFollowing(bool bFollowing) {
    if (bFollowing == m_bFollowing)
        return;
    m_bFollowing = bFollowing;
    if (!bFollowing) {
        PlaceButton();
        m_pButton->raise();
        m_pButton->show();
        return;
    }
    const bool bHadFocus = m_pButton->hasFocus();
    m_pButton->hide();
    if (bHadFocus)
        m_pArea->setFocus(Qt::OtherFocusReason);
}

void CViewFollower::OnScrolled(int nValue) {
    if (IsUpdating())
        return;
    if (nValue < m_pArea->verticalScrollBar()->maximum())
        SetFollowing(false);
    else if (!m_hasSelection())
        SetFollowing(true);
}

void CViewFollower::OnRangeChanged() {
    // The view's layout settles after the records came: a following view
    // stays at the end however it grows, shrinks or is resized.
    if (!m_bFollowing)
        return;
    const CUpdate update(*this);
    QScrollBar* pBar = m_pArea->verticalScrollBar();
    pBar->setValue(pBar->maximum());
}

void CViewFollower::PlaceButton() {
    m_pButton->adjustSize();
    const QRect room = m_pArea->viewport()->geometry();
    m_pButton->move(room.right() + 1 - kButtonMargin - m_pButton->width(),
                    room.bottom() + 1 - kButtonMargin - m_pButton->height());
}

bool CViewFollower::eventFilter(QObject* pObject, QEvent* pEvent) {
    if (pEvent->type() == QEvent::Resize) {
        PlaceButton();
    } else if (pEvent->type() == QEvent::KeyPress && pObject == m_pArea) {
        const auto* pKey = static_cast<const QKeyEvent*>(pEvent);
        const Qt::KeyboardModifiers modifiers = pKey->modifiers() & ~Qt::KeypadModifier;
        if (pKey->key() == Qt::Key_End &&
            (modifiers == Qt::NoModifier || modifiers == Qt::ControlModifier)) {
            Resume();
            return true;
        }
    }
    return QObject::eventFilter(pObject, pEvent);
}
