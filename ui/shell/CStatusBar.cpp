#include "ui/shell/CStatusBar.h"

#include "core/CPortState.h"
#include "core/MessageText.h"
#include "platform/CResourceModule.h"
#include "platform/Win1252.h"
#include "platform/Win1252Qt.h"
#include "render/ValueFormat.h"
#include "res/ResourceIds.h"
#include "ui/shell/CStatusPane.h"
#include "ui/shell/PrintfDouble.h"
#include "ui/views/ViewSearch.h"

#include <QLabel>
#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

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

// The line setting as a terminal program writes it: "9600 8N1".
std::string LineText(const SerialLineParams& line) {
    return std::to_string(line.nBaud) + " " + std::to_string(line.nDataBits) + line.cParity +
           std::to_string(line.nStopBits);
}

// The count a port pane is sized for: all nines, at least three of them,
// so the pane grows only when the count gains a digit beyond that.
int64_t SizingCount(int64_t nCount) {
    int64_t nNines = 999;
    while (nNines < nCount)
        nNines = nNines * 10 + 9;
    return nNines;
}

// The message area keeps room for a short text of this many average
// characters however many panes stand beside it.
constexpr int kMessageChars = 24;
// What the bar's layout puts between and around its panes, the size grip
// included, at the most.
constexpr int kPaneSpacing = 8;
constexpr int kBarEdges = 40;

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
    // The message area on the left takes what the other panes leave; it
    // stands among the permanent panes so a passing message shows in it,
    // shortened where it must be, rather than cut off at the ports' panes.
    m_pMessageArea = new CStatusPane(this, Qt::ElideRight);
    m_pMessageArea->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    addPermanentWidget(m_pMessageArea, 1);
    m_panes[static_cast<int>(EStatusPane::SelectionSpan)] = m_pMessageArea;
    connect(this, &QStatusBar::messageChanged, this, [this] { ShowMessageArea(); });
    // How far the view is behind, shown only while it is.
    AddGrowingPane(EStatusPane::ViewBehind);
    GetPane(EStatusPane::ViewBehind)->hide();
    // The frame counts, shown in the frames layout only.
    AddGrowingPane(EStatusPane::Frames);
    GetPane(EStatusPane::Frames)->hide();
    // Then the ports' panes, as wide as their texts.
    AddGrowingPane(EStatusPane::FirstPort);
    AddGrowingPane(EStatusPane::SecondPort);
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
    FitMessageArea();
    return true;
}

void CStatusBar::AddGrowingPane(EStatusPane ePane) {
    auto* pPane = new CStatusPane(this, Qt::ElideMiddle);
    pPane->setFrameShape(QFrame::StyledPanel);
    pPane->setFrameShadow(QFrame::Sunken);
    pPane->setAlignment(Qt::AlignCenter);
    addPermanentWidget(pPane);
    m_panes[static_cast<int>(ePane)] = pPane;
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

void CStatusBar::ShowFramesLayout() {
    SetPaneText(EStatusPane::Layout, ModuleText(IDS_STATUS_FRAMES_LAYOUT));
}

void CStatusBar::ShowFrameCounts(int nFirstPort, const FrameCounts& first, int nSecondPort,
                                 const FrameCounts& second, bool bModbus) {
    auto* pPane = static_cast<CStatusPane*>(GetPane(EStatusPane::Frames));
    if (pPane == nullptr)
        return;
    const std::string strFormat =
        m_module.LoadString(bModbus ? IDS_STATUS_FRAMES_MODBUS : IDS_STATUS_FRAMES);
    auto text = [&](int nPort, const FrameCounts& counts) {
        std::vector<std::string> values = {std::to_string(nPort), std::to_string(counts.nFrames)};
        if (bModbus) {
            values.push_back(std::to_string(counts.nCrcErrors));
            values.push_back(std::to_string(counts.nNoAnswer));
        }
        return ToQString(FormatMessageText(strFormat, values));
    };
    const QString strText =
        text(nFirstPort, first) + QStringLiteral("; ") + text(nSecondPort, second);
    if (pPane->isHidden())
        pPane->show();
    // Sized with each count's digits all nines, as the ports' panes are, so
    // the pane grows only when a count gains a digit.
    auto sizing = [](const FrameCounts& counts) {
        return FrameCounts{
            static_cast<uint64_t>(SizingCount(static_cast<int64_t>(counts.nFrames))),
            static_cast<uint64_t>(SizingCount(static_cast<int64_t>(counts.nCrcErrors))),
            static_cast<uint64_t>(SizingCount(static_cast<int64_t>(counts.nNoAnswer)))};
    };
    pPane->SetPaneText(strText, QString(),
                       text(nFirstPort, sizing(first)) + QStringLiteral("; ") +
                           text(nSecondPort, sizing(second)));
}

void CStatusBar::HideFrameCounts() {
    if (QLabel* pPane = GetPane(EStatusPane::Frames))
        pPane->hide();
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

void CStatusBar::ShowPortState(int nInterface, const CPortState& state,
                               const QString& strLoadedFile) {
    auto* pPane = static_cast<CStatusPane*>(
        GetPane(nInterface == 1 ? EStatusPane::FirstPort : EStatusPane::SecondPort));
    if (pPane == nullptr)
        return;
    // The text's string and its values before the count, and the tooltip.
    int nStringId = IDS_STATUS_PORT_NOT_OPEN;
    std::vector<std::string> values = {std::to_string(state.nPort)};
    QString strTip;
    switch (state.eState) {
    case CPortState::Open:
        nStringId = IDS_STATUS_PORT_OPEN;
        values.push_back(state.strDevice); // Windows-1252, as the settings hold it
        values.push_back(LineText(state.line));
        break;
    case CPortState::Loaded:
        nStringId = IDS_STATUS_PORT_FILE;
        strTip = ToQString(FormatMessageText(m_module.LoadString(IDS_PORT_FILE_TIP),
                                             {Utf8ToWin1252(strLoadedFile.toStdString())}));
        break;
    case CPortState::Closed:
        strTip = ModuleText(IDS_PORT_STOPPED_TIP);
        break;
    case CPortState::Failed:
    case CPortState::Gone:
        // The reason as the message box gave it.
        strTip = ToQString(state.strReason);
        break;
    }
    const std::string strFormat = m_module.LoadString(nStringId);
    auto text = [&](int64_t nEvents) {
        std::vector<std::string> all = values;
        all.push_back(std::to_string(nEvents));
        return ToQString(FormatMessageText(strFormat, all));
    };
    pPane->SetPaneText(text(state.llLineEvents), strTip, text(SizingCount(state.llLineEvents)));
}

void CStatusBar::ShowSelectionSpan(const CSelectionSpan& span) {
    m_strSpan = ToQString(FormatMessageText(
        m_module.LoadString(IDS_STATUS_SPAN),
        {span.strTime, std::to_string(span.nFirstPort), std::to_string(span.nLastPort)}));
    ShowMessageArea();
}

void CStatusBar::ClearSelectionSpan() {
    m_strSpan.clear();
    ShowMessageArea();
}

void CStatusBar::ShowMessageArea() {
    if (m_pMessageArea == nullptr)
        return;
    const QString strMessage = currentMessage();
    m_pMessageArea->SetPaneText(strMessage.isEmpty() ? m_strSpan : strMessage);
    FitMessageArea();
}

void CStatusBar::FitMessageArea() {
    const int nFloor = kMessageChars * fontMetrics().averageCharWidth();
    int nWidth = nFloor;
    if (!currentMessage().isEmpty()) {
        // Never more than the other panes leave at their narrowest, so the
        // window is never pushed wider.
        int nOthers = kBarEdges;
        for (const QLabel* pPane : m_panes) {
            if (pPane != nullptr && pPane != m_pMessageArea && !pPane->isHidden())
                nOthers += std::max(pPane->minimumWidth(), pPane->minimumSizeHint().width()) +
                           kPaneSpacing;
        }
        nWidth = std::max(nFloor, std::min(m_pMessageArea->sizeHint().width(), width() - nOthers));
    }
    if (m_pMessageArea->minimumWidth() != nWidth)
        m_pMessageArea->setMinimumWidth(nWidth);
}

void CStatusBar::resizeEvent(QResizeEvent* pEvent) {
    QStatusBar::resizeEvent(pEvent);
    FitMessageArea();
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
    auto* pPane = static_cast<CStatusPane*>(GetPane(EStatusPane::ViewBehind));
    if (pPane == nullptr)
        return;
    pPane->SetPaneText(strText);
    if (pPane->isHidden() != strText.isEmpty()) {
        pPane->setHidden(strText.isEmpty());
        FitMessageArea();
    }
}

void CStatusBar::ShowPassingMessage(int nStringId) {
    ShowPassingMessage(ModuleText(nStringId));
}

void CStatusBar::ShowPassingMessage(const QString& strText) {
    showMessage(strText, kPassingMessageMs);
}

QString CStatusBar::GetPaneText(EStatusPane ePane) const {
    switch (ePane) {
    case EStatusPane::Message:
        return currentMessage();
    case EStatusPane::SelectionSpan:
        return m_strSpan;
    case EStatusPane::FirstPort:
    case EStatusPane::SecondPort:
    case EStatusPane::ViewBehind:
    case EStatusPane::Frames:
        if (const QLabel* pLabel = GetPane(ePane))
            return static_cast<const CStatusPane*>(pLabel)->GetPaneText();
        return QString();
    default:
        break;
    }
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
