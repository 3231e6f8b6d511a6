#include "ui/shell/CStatusBar.h"

#include "core/MessageText.h"
#include "platform/CResourceModule.h"
#include "platform/Win1252Qt.h"
#include "render/ValueFormat.h"
#include "res/ResourceIds.h"
#include "ui/shell/PrintfDouble.h"
#include "ui/views/ViewSearch.h"

#include <QLabel>
#include <iterator>
#include <string>

namespace {

// How long a passing message stays in the message pane.
constexpr int kPassingMessageMs = 3000;

// Panes 1 to 4 in their order, each with the indicator string that sizes it.
struct SIndicator {
    EStatusPane ePane;
    int nStringId;
};
constexpr SIndicator kIndicators[] = {
    {EStatusPane::Capture, IDS_STATUS_STOPPED},
    {EStatusPane::Layout, IDS_STATUS_HORIZONTAL},
    {EStatusPane::DisplayMode, IDS_STATUS_PURE_HEX},
    {EStatusPane::BufferFill, IDS_STATUS_BUFFER_FILL},
};

struct SDisplayText {
    int nMode;
    int nStringId;
};
constexpr SDisplayText kDisplayTexts[] = {
    {DISPLAY_HEX, IDS_STATUS_HEX},
    {DISPLAY_PURE_HEX, IDS_STATUS_PURE_HEX},
    {DISPLAY_ASCII, IDS_STATUS_ASCII},
};

// The widest text a pane shows, plus the label's own margins.
int PaneWidth(const QLabel* pLabel, const QString& strText) {
    return pLabel->fontMetrics().horizontalAdvance(strText) + 2 * pLabel->margin() + 12;
}

} // namespace

CStatusBar::CStatusBar(const CResourceModule& module, QWidget* pParent)
    : QStatusBar(pParent), m_module(module) {
    setObjectName(QStringLiteral("statusBar%1").arg(IDW_STATUS_BAR));
}

bool CStatusBar::CreatePanes() {
    // The indicators are checked first: without all four there is no bar.
    std::string strIndicators[std::size(kIndicators)];
    for (size_t i = 0; i < std::size(kIndicators); ++i) {
        if (!m_module.LoadString(kIndicators[i].nStringId, strIndicators[i]) ||
            strIndicators[i].empty())
            return false;
    }
    // The ports' panes come first, as wide as the largest count needs.
    const QString strEvents = ToQString(
        FormatMessageText(m_module.LoadString(IDS_STATUS_LINE_EVENTS), {"99", "9999999"}));
    AddFixedPane(EStatusPane::FirstPort, strEvents);
    AddFixedPane(EStatusPane::SecondPort, strEvents);
    // Panes 1 to 4 are as wide as their indicator strings, for the whole run.
    for (size_t i = 0; i < std::size(kIndicators); ++i) {
        QString strWidest = ToQString(strIndicators[i]);
        if (kIndicators[i].ePane == EStatusPane::BufferFill) {
            // The formatted value may be wider than the format itself.
            const QString strFull = ToQString(PrintfDouble(strIndicators[i], 99999.99));
            if (strFull.size() > strWidest.size())
                strWidest = strFull;
        }
        AddFixedPane(kIndicators[i].ePane, strWidest);
    }

    // The selection span is left in the message area, where a menu tip or a
    // passing message covers it for a while.
    auto* pSpan = new QLabel(this);
    pSpan->setMargin(1);
    addWidget(pSpan, 1);
    m_panes[static_cast<int>(EStatusPane::SelectionSpan)] = pSpan;
    auto* pBehind = new QLabel(this);
    pBehind->setMargin(1);
    addWidget(pBehind);
    m_panes[static_cast<int>(EStatusPane::ViewBehind)] = pBehind;
    return true;
}

void CStatusBar::AddFixedPane(EStatusPane ePane, const QString& strWidest) {
    auto* pLabel = new QLabel(this);
    pLabel->setFrameShape(QFrame::StyledPanel);
    pLabel->setFrameShadow(QFrame::Sunken);
    pLabel->setMargin(1);
    pLabel->setAlignment(Qt::AlignCenter);
    pLabel->setFixedWidth(PaneWidth(pLabel, strWidest));
    addPermanentWidget(pLabel);
    m_panes[static_cast<int>(ePane)] = pLabel;
}

void CStatusBar::ShowCaptureState(bool bStopped) {
    SetPaneText(EStatusPane::Capture,
                ModuleText(bStopped ? IDS_STATUS_STOPPED : IDS_STATUS_RUNNING));
}

void CStatusBar::ShowLayout(bool bHorizontal) {
    SetPaneText(EStatusPane::Layout,
                ModuleText(bHorizontal ? IDS_STATUS_HORIZONTAL : IDS_STATUS_VERTICAL));
}

void CStatusBar::ShowDisplayMode(int nMode) {
    for (const SDisplayText& text : kDisplayTexts) {
        if (text.nMode == nMode)
            SetPaneText(EStatusPane::DisplayMode, ModuleText(text.nStringId));
    }
}

void CStatusBar::ShowBufferFill(int nRecords) {
    SetPaneText(EStatusPane::BufferFill,
                ToQString(PrintfDouble(m_module.LoadString(IDS_STATUS_BUFFER_FILL),
                                       nRecords * (1.0 / 1024.0))));
}

void CStatusBar::ShowLineEvents(int nInterface, int nPort, int64_t nEvents) {
    SetPaneText(nInterface == 1 ? EStatusPane::FirstPort : EStatusPane::SecondPort,
                ToQString(FormatMessageText(m_module.LoadString(IDS_STATUS_LINE_EVENTS),
                                            {std::to_string(nPort), std::to_string(nEvents)})));
}

void CStatusBar::ShowSelectionSpan(const CSelectionSpan& span) {
    SetPaneText(EStatusPane::SelectionSpan,
                ToQString(FormatMessageText(m_module.LoadString(IDS_STATUS_SPAN),
                                            {span.strTime, std::to_string(span.nFirstPort),
                                             std::to_string(span.nLastPort)})));
}

void CStatusBar::ClearSelectionSpan() {
    SetPaneText(EStatusPane::SelectionSpan, QString());
}

void CStatusBar::ShowViewBehind(int64_t nRecords) {
    QString strText;
    if (nRecords == 1) {
        strText = ModuleText(IDS_VIEW_BEHIND_ONE);
    } else if (nRecords > 1) {
        // Grouped by threes from the right: "2.394" in German.
        const std::string strDigits = std::to_string(nRecords);
        const std::string strSeparator = m_module.LoadString(IDS_DIGIT_GROUP);
        std::string strNumber;
        for (size_t i = 0; i < strDigits.size(); ++i) {
            if (i > 0 && (strDigits.size() - i) % 3 == 0)
                strNumber += strSeparator;
            strNumber += strDigits[i];
        }
        strText = ToQString(FormatMessageText(m_module.LoadString(IDS_VIEW_BEHIND), {strNumber}));
    }
    SetPaneText(EStatusPane::ViewBehind, strText);
}

void CStatusBar::ShowPassingMessage(int nStringId) {
    showMessage(ModuleText(nStringId), kPassingMessageMs);
}

QString CStatusBar::GetPaneText(EStatusPane ePane) const {
    if (ePane == EStatusPane::Message)
        return currentMessage();
    const QLabel* pLabel = GetPane(ePane);
    return pLabel != nullptr ? pLabel->text() : QString();
}

QLabel* CStatusBar::GetPane(EStatusPane ePane) const {
    const int nPane = static_cast<int>(ePane);
    return nPane >= 0 && nPane < kPanes ? m_panes[nPane] : nullptr;
}

void CStatusBar::SetPaneText(EStatusPane ePane, const QString& strText) {
    if (QLabel* pLabel = GetPane(ePane))
        pLabel->setText(strText);
}

QString CStatusBar::ModuleText(int nId) const {
    return ToQString(m_module.LoadString(nId));
}
