#include "records/ValueCodes.h"
#include "render/TimeFormat.h"
#include "render/ValueFormat.h"
#include "ui/views/ComEditFrame.h"
#include "ui/views/ComEditView.h"
#include "ui/views/ComFramesView.h"
#include "ui/views/ComListFrame.h"
#include "ui/views/ComListView.h"
#include "ui/views/ViewText.h"

#include <QApplication>
#include <QClipboard>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QImage>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMdiArea>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

namespace {

QApplication& App() {
    static int argc = 1;
    static char szName[] = "ComViewsTest";
    static char* argv[] = {szName, nullptr};
    static QApplication* pApp = new QApplication(argc, argv);
    return *pApp;
}

const QStringList kHeaders = {"Nr.", "Zeit", "Abstand", "Schnittstelle", "Wert", "ASCII", "Basis"};

ComRecord MakeRecord(int nIndex, int nPort, int nValue, int nMode = DISPLAY_HEX) {
    ComRecord record;
    record.index = nIndex;
    record.port = static_cast<uint8_t>(nPort);
    record.value = static_cast<int16_t>(nValue);
    record.displayMode = static_cast<uint8_t>(nMode);
    record.timeBase = TIME_BASE_ABSOLUTE;
    record.firstPort = 1;
    record.secondPort = 2;
    return record;
}

std::vector<ComRecord> MakeRecords(int nFirst, int nCount) {
    std::vector<ComRecord> records;
    for (int i = 0; i < nCount; ++i) {
        records.push_back(MakeRecord(nFirst + i, 1 + i % 2, (nFirst + i) % 256));
    }
    return records;
}

class ViewTest : public ::testing::Test {
  protected:
    void SetUp() override {
        App();
        SetCounterFrequency(1000000000);
    }
};

// ------------------------------------------------------------------ list view

QString Cell(const ComListView& view, int nRow, int nColumn) {
    const QAbstractItemModel* pModel = view.GetModel();
    return pModel->data(pModel->index(nRow, nColumn)).toString();
}

// Width left for a cell's text once the delegate's margins are off.
int TextRoom(const ComListView& view, int nColumn) {
    return view.columnWidth(nColumn) - 2 * ComListView::kCellMargin;
}

TEST_F(ViewTest, ListHasSevenColumnsWithTheirHeadingsAndFont) {
    ComListView view(kHeaders);
    ASSERT_EQ(view.GetModel()->columnCount(), 7);
    for (int nColumn = 0; nColumn < 7; ++nColumn) {
        EXPECT_EQ(view.GetModel()->headerData(nColumn, Qt::Horizontal).toString(),
                  kHeaders[nColumn]);
        // A heading is never cut either.
        EXPECT_GE(view.columnWidth(nColumn), view.horizontalHeader()->sectionSizeHint(nColumn));
    }
    const QFontInfo info(view.font());
    EXPECT_EQ(info.family(), "Liberation Mono");
    EXPECT_EQ(info.pixelSize(), 12);
    EXPECT_TRUE(info.fixedPitch());
    // Clearing removes the rows but not the layout of the columns.
    const int nTimeWidth = view.columnWidth(1);
    const std::vector<ComRecord> records = MakeRecords(0, 3);
    view.AppendRecords(records.data(), 3);
    view.ClearView(false);
    EXPECT_EQ(view.GetModel()->rowCount(), 0);
    EXPECT_EQ(view.columnWidth(1), nTimeWidth);
}

// Every column holds the widest text it shows, measured in the view's font:
// a clock reading with all its millisecond digits in both time columns.
TEST_F(ViewTest, ListColumnsFitTheirWidestTextsInTheViewFont) {
    ComListView view(kHeaders);
    std::vector<ComRecord> records = MakeRecords(9999997, 3);
    records[0].sinceStart = 273000000; // 273 ms in nanoseconds
    records[0].delta = 273000000;
    records[1].sinceStart = 4294967295000000; // the largest clock reading
    records[1].delta = records[1].sinceStart;
    records[1].value = 0;
    records[2].timeBase = TIME_BASE_US;
    records[2].delta = 86400000000000; // a day in the microsecond time base
    records[2].value = 9014;
    view.AppendRecords(records.data(), 3);
    ASSERT_EQ(Cell(view, 0, 1), "   0:00:00.273");
    ASSERT_EQ(Cell(view, 0, 2), "   0:00:00.273");
    ASSERT_EQ(Cell(view, 1, 1), "1193:02:47.295");

    const QFontMetricsF metrics(view.font());
    for (int nRow = 0; nRow < 3; ++nRow) {
        for (int nColumn = 0; nColumn < 7; ++nColumn) {
            const QString strCell = Cell(view, nRow, nColumn);
            EXPECT_LE(metrics.horizontalAdvance(strCell), TextRoom(view, nColumn))
                << nRow << "," << nColumn << " '" << strCell.toStdString() << "'";
        }
    }
}

// The columns span the window: the last one takes the room the others
// leave, also when the user widens one of them, and never less than its own
// text needs, so a narrow window scrolls instead.
TEST_F(ViewTest, ListColumnsSpanTheWindowsWidth) {
    ComListView view(kHeaders);
    const int nLast = ComListModel::kColumns - 1;
    const int nNatural = view.columnWidth(nLast);
    auto total = [&] {
        int nWidth = 0;
        for (int nColumn = 0; nColumn < ComListModel::kColumns; ++nColumn)
            nWidth += view.columnWidth(nColumn);
        return nWidth;
    };
    view.resize(1400, 300);
    view.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(total(), view.viewport()->width());
    EXPECT_GT(view.columnWidth(nLast), nNatural + 100);

    const int nLastBefore = view.columnWidth(nLast);
    view.setColumnWidth(4, view.columnWidth(4) + 30);
    EXPECT_EQ(view.columnWidth(nLast), nLastBefore - 30);
    EXPECT_EQ(total(), view.viewport()->width());

    // Records and a vertical scroll bar change nothing of this.
    const std::vector<ComRecord> records = MakeRecords(0, 500);
    view.AppendRecords(records.data(), 500);
    QCoreApplication::processEvents();
    EXPECT_EQ(total(), view.viewport()->width());

    view.resize(300, 300);
    QCoreApplication::processEvents();
    EXPECT_EQ(view.columnWidth(nLast), nNatural);
    EXPECT_GT(total(), view.viewport()->width());
    EXPECT_GT(view.horizontalScrollBar()->maximum(), 0);
}

// The guidelines' contrast, checked against their own reference values.
TEST_F(ViewTest, ContrastRatioIsTheGuidelinesOne) {
    const struct {
        QColor first, second;
        double dRatio;
    } cases[] = {
        {Qt::black, Qt::white, 21.0},
        {Qt::white, Qt::black, 21.0},
        {QColor(0x77, 0x77, 0x77), Qt::white, 4.48}, // just too light for normal text
        {QColor(0x76, 0x76, 0x76), Qt::white, 4.54}, // just dark enough
        {QColor(0xFF, 0x00, 0x00), Qt::white, 4.00},
        {QColor(0x12, 0x34, 0x56), QColor(0x12, 0x34, 0x56), 1.0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(ContrastRatio(c.first, c.second), c.dRatio, 0.005)
            << c.first.name().toStdString() << " on " << c.second.name().toStdString();
}

// Line events stand out on light and dark desktops alike: the table's red
// keeps 4.5:1 against both row colours of its palette, and follows a
// change of palette. The fixed dark red of old did not.
TEST_F(ViewTest, ListLineEventsKeepTheirContrastOnLightAndDarkPalettes) {
    const struct {
        const char* pszName;
        QColor base, alternate;
    } palettes[] = {
        {"light", Qt::white, QColor(0xF7, 0xF7, 0xF7)},
        {"dark", QColor(0x1E, 0x1E, 0x1E), QColor(0x2A, 0x2A, 0x2A)},
        {"dark blue-grey", QColor(0x23, 0x26, 0x29), QColor(0x31, 0x36, 0x3B)},
        {"black", Qt::black, QColor(0x20, 0x20, 0x20)},
        {"mid grey", QColor(0x80, 0x80, 0x80), QColor(0x88, 0x88, 0x88)},
    };
    EXPECT_LT(ContrastRatio(QColor(0xC0, 0x00, 0x00), palettes[1].base), kLineEventContrast);
    ComListView view(kHeaders);
    ComRecord event = MakeRecord(0, 1, VALUE_FRAMING);
    view.AppendRecords(&event, 1);
    for (const auto& p : palettes) {
        SCOPED_TRACE(p.pszName);
        QPalette palette = view.palette();
        palette.setColor(QPalette::Base, p.base);
        palette.setColor(QPalette::AlternateBase, p.alternate);
        view.setPalette(palette);
        const QVariant foreground =
            view.GetModel()->data(view.GetModel()->index(0, 4), Qt::ForegroundRole);
        ASSERT_TRUE(foreground.canConvert<QColor>());
        const QColor colour = foreground.value<QColor>();
        EXPECT_GE(ContrastRatio(colour, p.base), kLineEventContrast) << colour.name().toStdString();
        EXPECT_GE(ContrastRatio(colour, p.alternate), kLineEventContrast);
        // A red: no green or blue beyond what lightens it evenly.
        EXPECT_GT(colour.red(), colour.green());
        EXPECT_EQ(colour.green(), colour.blue());
    }
    // On white the red is the one the views always had.
    EXPECT_EQ(LineEventColor({Qt::white}), QColor(0xC0, 0x00, 0x00));
}

TEST_F(ViewTest, ListRowsShowTheRecordsColumns) {
    ComListView view(kHeaders);
    std::vector<ComRecord> records = MakeRecords(0, 3);
    records[1].value = 'A';
    records[1].displayMode = DISPLAY_ASCII;
    records[2].value = 13;
    records[2].port = 2;
    records[2].sinceStart = 3723004000000LL; // 1 h 2 min 3.004 s in nanoseconds
    records[2].delta = 1500000000LL;
    records[2].timeBase = TIME_BASE_1MS;
    view.AppendRecords(records.data(), 3);

    ASSERT_EQ(view.GetModel()->rowCount(), 3);
    EXPECT_EQ(Cell(view, 0, 0), "00000");
    EXPECT_EQ(Cell(view, 1, 0), "00001");
    EXPECT_EQ(Cell(view, 2, 0), "00002");
    // An ASCII record leaves the value column empty; the ASCII column
    // renders every record.
    EXPECT_EQ(Cell(view, 1, 4), "");
    EXPECT_EQ(Cell(view, 1, 5), "A");
    EXPECT_EQ(Cell(view, 2, 4), "<CR >");
    EXPECT_EQ(Cell(view, 2, 5), "<CR >");
    EXPECT_EQ(Cell(view, 2, 1), "   1:02:03.004");
    EXPECT_EQ(Cell(view, 2, 2), "1500");
    EXPECT_EQ(Cell(view, 2, 3), "2");
    EXPECT_EQ(Cell(view, 2, 6), "1 ms");
    EXPECT_EQ(Cell(view, 0, 6), "Absolut");
    EXPECT_EQ(Cell(view, 0, 2), "   0:00:00.000");

    // Positions past five digits, and the micro sign of the first time base.
    ComRecord record = MakeRecord(123456, 1, 0xE4, DISPLAY_ASCII);
    record.timeBase = TIME_BASE_10US;
    view.AppendRecords(&record, 1);
    EXPECT_EQ(Cell(view, 3, 0), "123456");
    EXPECT_EQ(Cell(view, 3, 5), QString::fromUtf8("ä"));
    EXPECT_EQ(Cell(view, 3, 6), QString::fromUtf8("10 µs"));
}

TEST_F(ViewTest, ListDropsTheOldestHalfAtOnceWhenFull) {
    ComListView view(kHeaders);
    std::vector<std::pair<int, int>> removals;
    QObject::connect(
        view.GetModel(), &QAbstractItemModel::rowsAboutToBeRemoved,
        [&](const QModelIndex&, int nFirst, int nLast) { removals.emplace_back(nFirst, nLast); });
    const std::vector<ComRecord> records = MakeRecords(0, 49160);
    for (int nFirst = 0; nFirst < 49152; nFirst += 2048) {
        view.AppendRecords(records.data() + nFirst, 2048);
    }
    ASSERT_EQ(view.GetModel()->rowCount(), 49152);
    EXPECT_TRUE(removals.empty());

    view.AppendRecords(records.data() + 49152, 1);
    EXPECT_EQ(view.GetModel()->rowCount(), 24577);
    ASSERT_EQ(removals.size(), 1u);
    EXPECT_EQ(removals[0], std::make_pair(0, 24575));
    EXPECT_EQ(Cell(view, 0, 0), "24576");
    EXPECT_EQ(Cell(view, 24576, 0), "49152");
}

TEST_F(ViewTest, ListBoundFallsInsideAChunk) {
    ComListView view(kHeaders);
    const std::vector<ComRecord> records = MakeRecords(0, 49155);
    view.AppendRecords(records.data(), 49151);
    view.AppendRecords(records.data() + 49151, 4);
    // Record 49151 fills the table; 49152 finds it full and drops the oldest
    // 24576 first.
    ASSERT_EQ(view.GetModel()->rowCount(), 24579);
    EXPECT_EQ(Cell(view, 0, 0), "24576");
    EXPECT_EQ(Cell(view, 24578, 0), "49154");
}

// Counts what the view asks of the list's model.
class CountingProxy : public QIdentityProxyModel {
  public:
    QVariant data(const QModelIndex& index, int nRole) const override {
        if (nRole == Qt::DisplayRole) {
            ++m_nDisplayed;
        }
        return QIdentityProxyModel::data(index, nRole);
    }
    mutable int m_nDisplayed = 0;
};

TEST_F(ViewTest, ListFormatsOnlyTheRowsItPaints) {
    ComListView view(kHeaders);
    view.resize(700, 400);
    CountingProxy proxy;
    proxy.setSourceModel(view.GetModel());
    view.setModel(&proxy);
    view.show();

    const std::vector<ComRecord> records = MakeRecords(0, 40000);
    for (int nFirst = 0; nFirst < 40000; nFirst += 2000) {
        view.AppendRecords(records.data() + nFirst, 2000);
        view.ScrollToEnd();
    }
    QCoreApplication::processEvents();
    proxy.m_nDisplayed = 0;
    view.grab();
    const int nVisibleRows =
        view.viewport()->height() / view.verticalHeader()->defaultSectionSize() + 2;
    EXPECT_GT(proxy.m_nDisplayed, 0);
    EXPECT_LE(proxy.m_nDisplayed, 2 * 7 * nVisibleRows);
    view.setModel(view.GetModel());
}

TEST_F(ViewTest, ListScrollToEndShowsTheWholeLastRow) {
    ComListView view(kHeaders);
    view.resize(700, 300);
    view.show();
    view.ScrollToEnd(); // nothing to show yet
    EXPECT_EQ(view.verticalScrollBar()->value(), 0);

    const std::vector<ComRecord> records = MakeRecords(0, 1000);
    view.AppendRecords(records.data(), 1000);
    view.ScrollToEnd();
    QCoreApplication::processEvents();
    const QRect last = view.visualRect(view.GetModel()->index(999, 0));
    EXPECT_TRUE(view.viewport()->rect().contains(last)) << last.y();

    // Nothing new, and the last row is still made visible.
    view.verticalScrollBar()->setValue(0);
    view.AppendRecords(records.data(), 0);
    view.ScrollToEnd();
    EXPECT_TRUE(view.viewport()->rect().contains(view.visualRect(view.GetModel()->index(999, 0))));
}

TEST_F(ViewTest, ListCopiesTheSelectedRowsAsTabSeparatedLines) {
    ComListView view(kHeaders);
    std::vector<ComRecord> records = MakeRecords(0, 3);
    records[2].value = 'B';
    records[2].displayMode = DISPLAY_ASCII;
    view.AppendRecords(records.data(), 3);
    view.selectRow(0);
    view.selectionModel()->select(view.GetModel()->index(2, 0),
                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QKeyEvent copy(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier);
    QApplication::sendEvent(&view, &copy);
    EXPECT_EQ(QApplication::clipboard()->text(),
              "00000\t   0:00:00.000\t   0:00:00.000\t1\t<NUL>\t<NUL>\tAbsolut\n"
              "00002\t   0:00:00.000\t   0:00:00.000\t1\t\tB\tAbsolut\n");
}

// ------------------------------------------------------------------ frames view

const QStringList kFrameHeaders = {"Nr.",  "Zeit",     "Port", "Length",  "Bytes",
                                   "Unit", "Function", "CRC",  "Response"};
const FrameTableTexts kFrameTexts = {"OK", "bad %1", "no answer", "broadcast", "exception %1"};

// With the Modbus columns, a window too narrow for all at their widths
// narrows the bytes (which end in "…"), down to half, before the response
// times leave the window; a wide one shows the bytes' column whole, and a
// width the user gave it stays.
TEST_F(ViewTest, FramesBytesColumnYieldsSoTheResponseStaysInSight) {
    FrameOptions options;
    options.eProtocol = EFrameProtocol::ModbusRtu;
    ComFramesView view(kFrameHeaders, kFrameTexts, options);
    const int nBytes = view.columnWidth(FRAME_COLUMN_BYTES);
    const int nResponse = view.columnWidth(FRAME_COLUMN_RESPONSE);
    int nAll = 0;
    for (int nColumn = 0; nColumn < kFrameColumns; ++nColumn)
        nAll += view.columnWidth(nColumn);
    auto right = [&] {
        return view.columnViewportPosition(FRAME_COLUMN_RESPONSE) +
               view.columnWidth(FRAME_COLUMN_RESPONSE);
    };
    view.show();
    struct SWidth {
        int nViewport;
        int nBytes; // expected, -1 for narrower than whole and wider than half
        bool bFits;
    };
    const SWidth widths[] = {
        {nAll + 200, nBytes, true},
        {nAll - nBytes / 4, -1, true},
        {nAll - nBytes, nBytes / 2, false},
        {nAll + 50, nBytes, true},
    };
    for (const SWidth& width : widths) {
        SCOPED_TRACE(width.nViewport);
        view.resize(width.nViewport + view.width() - view.viewport()->width(), 300);
        QCoreApplication::processEvents();
        if (width.nBytes >= 0) {
            EXPECT_EQ(view.columnWidth(FRAME_COLUMN_BYTES), width.nBytes);
        } else {
            EXPECT_LT(view.columnWidth(FRAME_COLUMN_BYTES), nBytes);
            EXPECT_GT(view.columnWidth(FRAME_COLUMN_BYTES), nBytes / 2);
        }
        EXPECT_EQ(right() <= view.viewport()->width(), width.bFits);
        EXPECT_GE(view.columnWidth(FRAME_COLUMN_RESPONSE), nResponse);
    }
    view.setColumnWidth(FRAME_COLUMN_BYTES, nBytes + 40);
    view.resize(view.width() - 100, 300);
    QCoreApplication::processEvents();
    EXPECT_EQ(view.columnWidth(FRAME_COLUMN_BYTES), nBytes + 40);
}

// A frame of 4096 bytes shows its first ComFramesModel::kShownBytes and
// "…" (no column is wider; drawing the whole hex made each repaint slow),
// and is whole in its tooltip and when copied.
TEST_F(ViewTest, FramesLongFrameShowsItsFirstBytesAndCopiesWhole) {
    ComFramesView view(kFrameHeaders, kFrameTexts, FrameOptions());
    std::vector<ComRecord> records;
    for (int i = 0; i < static_cast<int>(ComFrame::kMaxBytes); ++i) {
        records.push_back(MakeRecord(i, 1, i % 251));
        records.back().sinceStart = i * 1000LL;
    }
    view.AppendRecords(records.data(), static_cast<int>(records.size()));
    view.Flush();
    ASSERT_EQ(view.GetModel()->rowCount(), 1);
    QString strWhole;
    for (const ComRecord& record : records)
        strWhole += QString::asprintf(strWhole.isEmpty() ? "%02X" : " %02X", record.value);
    const QModelIndex bytes = view.GetModel()->index(0, FRAME_COLUMN_BYTES);
    const qsizetype nShownChars = 3 * ComFramesModel::kShownBytes - 1;
    EXPECT_EQ(bytes.data().toString(), strWhole.left(nShownChars) + QStringLiteral(" \u2026"));
    EXPECT_EQ(bytes.data(Qt::ToolTipRole).toString(), strWhole);
    view.selectRow(0);
    view.CopySelection();
    // Without a protocol the bytes are the last column shown.
    EXPECT_TRUE(QApplication::clipboard()->text().endsWith(QLatin1Char('\t') + strWhole +
                                                           QLatin1Char('\n')))
        << QApplication::clipboard()->text().size();
}

// ------------------------------------------------------------------ every byte

// How far the text advances the pen as the views lay it out.
qreal DrawnWidth(const QString& strText, const QFont& font) {
    QTextLayout layout(strText, font);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    return line.cursorToX(static_cast<int>(strText.size())) - line.cursorToX(0);
}

// Dark pixels of the text drawn black on white.
int Ink(const QString& strText, const QFont& font) {
    QImage image(64, 32, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QPointF(4, 20), strText);
    painter.end();
    int nInk = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            nInk += qGray(image.pixel(x, y)) < 224 ? 1 : 0;
    return nInk;
}

// Each of the 256 bytes, as the views show it in ASCII mode, is drawn as
// wide as its characters in the fixed-pitch font (so the two lines of an
// edit-view block stay aligned) and visibly, and no byte without a glyph of
// its own is drawn like a byte that has one.
TEST_F(ViewTest, EveryByteIsDrawnVisiblyOneCellPerCharacter) {
    const QFont font = CreateViewFont();
    const QFontMetricsF metrics(font);
    const qreal dCell = DrawnWidth(QStringLiteral("0"), font);
    ASSERT_GT(dCell, 0);
    std::map<QString, int> drawnAs;
    for (int nByte = 0; nByte < 256; ++nByte) {
        const std::string strRendered = FormatValue(DISPLAY_ASCII, nByte);
        const QString strShown = ViewTextFromWin1252(strRendered);
        EXPECT_DOUBLE_EQ(DrawnWidth(strShown, font), dCell * static_cast<qreal>(strRendered.size()))
            << "byte " << nByte;
        // Drawn from the view font itself: no fallback font, no box for a
        // character the font lacks, either of which may have another width.
        for (const QChar c : strShown) {
            EXPECT_TRUE(metrics.inFont(c)) << "byte " << nByte;
        }
        // The no-break space is a blank by nature.
        if (nByte != 0xA0) {
            EXPECT_GT(Ink(strShown, font), 0) << "byte " << nByte;
        }
        if (nByte > 32)
            drawnAs.emplace(strShown, nByte);
    }
    for (const int nByte : {0x7F, 0x81, 0x8D, 0x8F, 0x90, 0x9D, 0xAD}) {
        const QString strShown = ViewTextFromWin1252(std::string(1, static_cast<char>(nByte)));
        EXPECT_EQ(strShown, QString(QChar(kNoGlyphStandIn))) << nByte;
        // The first byte drawn this way is one of the glyphless ones.
        EXPECT_EQ(drawnAs.at(strShown), 0x7F) << nByte;
    }
    EXPECT_NE(ViewTextFromWin1252("\x7F"), ViewTextFromWin1252("\xB7"));

    // In the edit view: a block of every byte from the first port against
    // blanks on the second is as wide on both lines.
    ComEditView view;
    view.resize(400, 300);
    std::vector<ComRecord> records;
    for (int nByte = 0; nByte < 256; ++nByte)
        records.push_back(MakeRecord(nByte, 1 + nByte % 2, nByte, DISPLAY_ASCII));
    view.AppendRecords(records.data(), static_cast<int>(records.size()));
    view.ShowText();
    const QStringList lines =
        view.toPlainText().replace(QChar::ParagraphSeparator, u'\n').split(u'\n');
    ASSERT_GE(lines.size(), 2);
    for (qsizetype i = 0; i + 1 < lines.size(); i += 3) {
        EXPECT_EQ(lines[i].size(), lines[i + 1].size()) << i;
        EXPECT_DOUBLE_EQ(DrawnWidth(lines[i], view.font()), DrawnWidth(lines[i + 1], view.font()))
            << lines[i].toStdString();
    }
}

// ------------------------------------------------------------------ edit view

std::string WidgetText(const ComEditView& view) {
    // The widget's own line breaks are paragraph separators.
    QString strText = view.toPlainText();
    std::string strResult;
    for (const QChar c : strText) {
        strResult.push_back(c == QChar::ParagraphSeparator ? '\n' : static_cast<char>(c.unicode()));
    }
    return strResult;
}

std::string ExpectedWidgetText(const ComEditView& view) {
    const std::string strControl = view.GetText().GetControlText();
    return ComEditText::ToWidgetText(strControl, 0, strControl.size());
}

TEST_F(ViewTest, EditViewIsReadOnlyBlackOnWhiteInTheViewFont) {
    ComEditView view;
    EXPECT_TRUE(view.isReadOnly());
    EXPECT_EQ(view.palette().color(QPalette::Active, QPalette::Base), QColor(Qt::white));
    EXPECT_EQ(view.palette().color(QPalette::Inactive, QPalette::Base), QColor(Qt::white));
    EXPECT_EQ(QFontInfo(view.font()).family(), "Liberation Mono");
    EXPECT_EQ(QFontInfo(view.font()).pixelSize(), 12);
}

TEST_F(ViewTest, EditViewShowsTheFirstRecordWithItsCaretAtTheEnd) {
    ComEditView view;
    view.resize(600, 300);
    view.show();
    const ComRecord record = MakeRecord(0, 1, 'A', DISPLAY_ASCII);
    view.AppendRecords(&record, 1);
    view.ScrollToEnd();
    EXPECT_EQ(WidgetText(view), "Com 1: A\nCom 2:  ");
    EXPECT_EQ(view.textCursor().position(), view.document()->characterCount() - 1);

    view.ClearView(false);
    EXPECT_EQ(WidgetText(view), "");
    EXPECT_EQ(view.textCursor().position(), 0);
    view.ScrollToEnd();
    EXPECT_EQ(WidgetText(view), "\n");
}

TEST_F(ViewTest, EditViewLineLengthFollowsTheWidthSoLinesNeverWrap) {
    ComEditView view;
    view.show();
    for (int nWidth : {300, 640, 1000, 1917}) {
        view.resize(nWidth, 300);
        QCoreApplication::processEvents();
        const QFontMetricsF metrics(view.font());
        const qreal dWidth = view.viewport()->width() - 2 * view.document()->documentMargin();
        EXPECT_EQ(view.GetLineChars(), static_cast<int>(dWidth / metrics.averageCharWidth()) - 5)
            << nWidth;
        // The widget wraps at its width less the margins and the caret.
        const qreal dWrapWidth = dWidth - view.cursorWidth();

        view.ClearView(false);
        const std::vector<ComRecord> records = MakeRecords(0, 2049);
        view.AppendRecords(records.data(), 2049);
        view.ScrollToEnd();
        int nLongest = 0;
        for (QTextBlock block = view.document()->begin(); block.isValid(); block = block.next()) {
            ASSERT_LE(metrics.horizontalAdvance(block.text()), dWrapWidth)
                << block.text().toStdString();
            nLongest = std::max(nLongest, static_cast<int>(block.text().size()));
        }
        // The lines do use the width.
        EXPECT_GE(nLongest, view.GetLineChars() - 5);
    }
}

TEST_F(ViewTest, EditViewTooNarrowForTwoRenderingsHoldsOneInEachBlock) {
    ComEditView view;
    view.resize(60, 200);
    view.show();
    QCoreApplication::processEvents();
    ASSERT_LE(view.GetLineChars(), 8);
    std::vector<ComRecord> records = {MakeRecord(0, 1, 'A', DISPLAY_ASCII),
                                      MakeRecord(1, 2, 'B', DISPLAY_ASCII)};
    view.AppendRecords(records.data(), 2);
    view.ScrollToEnd();
    EXPECT_EQ(WidgetText(view), "Com 1: A\nCom 2:  \n\nCom 1:  \nCom 2: B");
}

TEST_F(ViewTest, EditViewWidgetFollowsTheTextThroughCutsAndRefills) {
    ComEditView view;
    view.resize(800, 400);
    view.show();
    QCoreApplication::processEvents();
    const std::vector<ComRecord> records = MakeRecords(0, 65535);
    // Streaming: a display after every chunk, well past several cuts.
    for (int nFirst = 0; nFirst + 2049 <= 65535; nFirst += 2049) {
        view.AppendRecords(records.data() + nFirst, 2049);
        view.ScrollToEnd();
        ASSERT_EQ(WidgetText(view), ExpectedWidgetText(view)) << nFirst;
        ASSERT_EQ(view.textCursor().position(), view.document()->characterCount() - 1);
    }
    EXPECT_LT(view.GetText().GetControlText().size(), ComEditText::kTextLimit);

    // A refill: cleared, everything appended without display, then shown.
    view.ClearView(false);
    for (int nFirst = 0; nFirst < 65535; nFirst += 2049) {
        view.AppendRecords(records.data() + nFirst, std::min(2049, 65535 - nFirst));
    }
    view.ScrollToEnd();
    EXPECT_EQ(WidgetText(view), ExpectedWidgetText(view));
    EXPECT_EQ(view.GetText().GetCaret(), ComEditText::kTextKept + 2);
}

// ----------------------------------------------------------------- frames

template <typename Frame> std::unique_ptr<Frame> MakeFrame(const QString& strCaption);

template <> std::unique_ptr<ComListFrame> MakeFrame(const QString& strCaption) {
    return std::make_unique<ComListFrame>(strCaption, kHeaders);
}

template <> std::unique_ptr<ComEditFrame> MakeFrame(const QString& strCaption) {
    return std::make_unique<ComEditFrame>(strCaption);
}

template <typename Frame> class FrameTest : public ViewTest {};

using FrameTypes = ::testing::Types<ComListFrame, ComEditFrame>;
TYPED_TEST_SUITE(FrameTest, FrameTypes);

TYPED_TEST(FrameTest, HasOnlyACaptionAndAlwaysFillsTheWorkspace) {
    QMainWindow window;
    auto* pArea = new QMdiArea;
    window.setCentralWidget(pArea);
    window.resize(800, 600);
    window.show();

    std::unique_ptr<TypeParam> pFrame = MakeFrame<TypeParam>(QString::fromUtf8("Übertragung"));
    EXPECT_EQ(pFrame->windowTitle(), QString::fromUtf8("Übertragung"));
    EXPECT_EQ(pFrame->systemMenu(), nullptr);
    const Qt::WindowFlags flags = pFrame->windowFlags();
    EXPECT_FALSE(flags & Qt::WindowSystemMenuHint);
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(flags & Qt::WindowTitleHint);
    ASSERT_NE(pFrame->GetCaptureView(), nullptr);
    EXPECT_EQ(dynamic_cast<QWidget*>(pFrame->GetCaptureView()), pFrame->widget());

    pArea->addSubWindow(pFrame.get());
    pFrame->show();
    QCoreApplication::processEvents();
    const QWidget* pViewport = pArea->viewport();
    EXPECT_EQ(pFrame->geometry(), pViewport->rect());

    // The workspace grows and shrinks: the frame follows.
    window.resize(1000, 700);
    QCoreApplication::processEvents();
    EXPECT_EQ(pFrame->geometry(), pViewport->rect());
    window.resize(500, 350);
    QCoreApplication::processEvents();
    EXPECT_EQ(pFrame->geometry(), pViewport->rect());

    // Moved or resized on its own, it fills the workspace again at once.
    pFrame->resize(200, 100);
    EXPECT_EQ(pFrame->geometry(), pViewport->rect());
    pFrame->move(40, 30);
    EXPECT_EQ(pFrame->geometry(), pViewport->rect());
    pFrame->setGeometry(10, 10, 100, 100);
    EXPECT_EQ(pFrame->geometry(), pViewport->rect());
}

} // namespace
