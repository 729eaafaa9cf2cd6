// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#include "../ChartSamples.h"
#include "layout/ChartLayout.h"

#include <QtTest>

#include <algorithm>

using namespace fpchart;

namespace {

// A fixed-width font: every character 6 pixels wide, lines 13 pixels high,
// so the expected rectangles can be worked out by hand.
class FakeMetrics : public TextMetrics
{
public:
    // Together with width() this fixes the rectangles in the tables: a title of n lines is 13n
    // rows high and a legend of n entries 13n + 8, so one entry gives 21 rows and two give 34.
    int lineHeight() const override { return 13; }
    // A legend is 26 pixels wider than its longest text: "Sin(x)" is 36 pixels and makes a frame
    // of 62, "Series3" is 42 and makes 68. The cast is there because size() can be wider than the
    // int of the interface.
    int width(const QString &text) const override { return 6 * static_cast<int>(text.size()); }
};

// The program's three curves, and two made-up spans whose end labels are
// too wide to be centred on their ticks in a flat chart.
enum class Data { None, Sin, Sqrt, Exp, Percent, WideSpan };

// Turns a Data choice into the ranges that the layout scales its axes to. A curve's x range is
// taken from its first and last samples alone, so the samples must be sorted by x and there must
// be at least one; y is scanned, because a curve can peak anywhere.
Extents extents(Data data)
{
    std::vector<chartsamples::Point> samples;
    switch (data) {
    // An Extents left at its defaults. The charts laid out with it expect both axes to run from 0
    // to 1.
    case Data::None:
        return {};
    // Set by position: x range, y range, valid. The last label falls on the plot's last column,
    // where half of "100" would stick out to the right.
    case Data::Percent:
        return {{0, 100}, {0, 1}, true};
    // The one-character labels of the left axis let the plot start close to the panel's left edge,
    // so the long first label has no room to be centred; the last one lacks room on the right.
    case Data::WideSpan:
        return {{-100000, 100000}, {0, 5}, true};
    case Data::Sin:
        samples = chartsamples::sine();
        break;
    case Data::Sqrt:
        samples = chartsamples::inverseRoot();
        break;
    case Data::Exp:
        samples = chartsamples::expInverse();
        break;
    }
    Extents e;
    e.valid = true;
    e.x = {samples.front().x, samples.back().x};
    // Both ends start at the first sample's y and not at 0. The exp curve runs from about 0.37 to
    // 0.96, and a start at 0 would stretch its range down to 0.
    e.y = {samples.front().y, samples.front().y};
    for (const chartsamples::Point &p : samples) {
        e.y.min = std::min(e.y.min, p.y);
        e.y.max = std::max(e.y.max, p.y);
    }
    return e;
}

// One chart's settings as a table row gives them.
struct Setup
{
    // The outer size, bevel included. Setups are written as positional lists in chart1() to
    // chart3() and in the flat rows, so a member added anywhere but at the end shifts the values
    // after it.
    QSize size;
    // In percent of the height, not in pixels: 4 on 197 rows is 7.88, which puts the title at row
    // 8, and 10 is 19.7, which puts it at row 20.
    int marginTop = 4;
    bool titleVisible = true;
    // Room between bottom labels in percent of a label's width: at 10, a label 12 pixels wide
    // claims 13.2 columns.
    int gap = 10;
    // In percent of the shorter side of the box as it would be if flat, axis lines included.
    // Chart1 as designed has 116 columns by 152 rows, and 116 * 0.15 = 17.4 gives 17. Chart2 has
    // 390 by 114, so there the rows decide: 17.1, again 17.
    int depth = 15;
    Data data = Data::None;
    // Empty means no legend, and the box then takes the legend's columns too.
    QString legend;
    // With 0 the title has no height, and the layout is the same as with a hidden title.
    int titleLines = 1;
    bool view3D = true;
};

// Translates a Setup into the argument of computeChartLayout(). What a Setup does not name keeps
// the defaults of ChartLayoutInput, among them the left axis's label separation. setRange() and
// legendRows() change the returned input further before using it.
ChartLayoutInput input(const Setup &s)
{
    ChartLayoutInput in;
    in.size = s.size;
    in.marginTop = s.marginTop;
    in.titleVisible = s.titleVisible;
    // The parentheses choose the constructor that repeats one string, so titleLines = 0 makes an
    // empty list. Empty strings will do, since an empty line still takes up its 13 rows.
    in.titleText = QStringList(s.titleLines, QString()); // the designed charts have one empty line
    in.view3D = s.view3D;
    in.chart3DPercent = s.depth;
    in.bottom.labelsSeparation = s.gap;
    in.data = extents(s.data);
    // The charts without a legend need an empty list here, not an entry with an empty text.
    if (!s.legend.isEmpty())
        in.legendEntries.append({QColor(Qt::red), s.legend});
    return in;
}

// "0 0.5 1" -> {"0", "0.5", "1"}
QStringList texts(const char *spaced)
{
    // SkipEmptyParts makes an empty string give an empty list and keeps a doubled space from
    // adding an empty label.
    return QString::fromLatin1(spaced).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// Collects the tick columns or rows in label order, so that a single QCOMPARE covers a whole axis
// and names the first index that differs.
QList<int> positions(const ChartLayout::Axis &axis)
{
    QList<int> list;
    for (const ChartLayout::Label &l : axis.labels)
        list.append(l.position);
    return list;
}

// The charts of the program's window as designed, at their designed sizes; after
// its plot command a chart has its title hidden, label gap 20 and top
// margin 10.
Setup chart1()
{
    // The last two members keep their defaults, one title line and the 3D view. This is the chart
    // without a curve; with() or plotted() puts one in.
    return {{225, 197}, 4, true, 10, 15, Data::None, QStringLiteral("Sin(x)")};
}
Setup chart2()
{
    return {{505, 157}, 4, true, 10, 15, Data::None, QStringLiteral("Series3")};
}
Setup chart3()
{
    return {{217, 205}, 4, true, 10, 10, Data::None, QStringLiteral("Series2")};
}
// Works on a copy, so the designed charts stay as they are for other rows. Hiding the title frees
// 13 rows while the larger margin takes some back: on 197 rows the top of the back wall goes from
// 8 + 13 = 21 to 20 + 0 = 20.
Setup plotted(Setup s, Data data)
{
    s.titleVisible = false;
    s.gap = 20;
    s.marginTop = 10;
    s.data = data;
    return s;
}
// Changes the data and nothing else, so its rows show what a curve does to a layout without the
// margin, gap and hidden title that plotted() brings along.
Setup with(Setup s, Data data)
{
    s.data = data;
    return s;
}
// Can be nested with with() in either order, as the two set different members.
Setup sized(Setup s, QSize size)
{
    s.size = size;
    return s;
}

} // namespace

// Qt Test keeps table cells by metatype, so addColumn<Setup>() and QFETCH need Setup declared as
// one. The macro specialises a Qt template and therefore has to stand outside the anonymous
// namespace.
Q_DECLARE_METATYPE(Setup)

class tst_ChartLayout : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs private slots as tests and pairs them by name: a slot ending in _data fills the
    // table, and the slot without the ending runs once for each row.
    void layout_data();
    void layout();
    void labelBoxes_data();
    void labelBoxes();
    void setRange();
    void legendRows();
    void view();
};

// A row streams its setup and nine expected results in the order of the addColumn() calls. The
// left axis line is at 1 + 6 + widest left label + 2 + 4 and the plot starts one column later; the
// bottom axis line is on row height - 25, so on 172 of 197, and the plot ends one row above it.
void tst_ChartLayout::layout_data()
{
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<QRect>("title");
    QTest::addColumn<QRect>("plot");
    // The back wall is the front frame moved right and up by the depth, and the frame is one pixel
    // larger than the plot on each side. A plot of (32, 39, 97, 133) with depth 17 gives x = 31 +
    // 17 = 48, y = 38 - 17 = 21 and a size of 99 by 135.
    QTest::addColumn<QRect>("back");
    QTest::addColumn<int>("depth");
    QTest::addColumn<QRect>("legend");
    QTest::addColumn<QStringList>("xTexts");
    QTest::addColumn<QList<int>>("xColumns");
    QTest::addColumn<QStringList>("yTexts");
    QTest::addColumn<QList<int>>("yRows");

    // clang-format off
    QTest::newRow("Chart1 as designed")
        << chart1()
        << QRect(1, 8, 223, 13) << QRect(32, 39, 97, 133) << QRect(48, 21, 99, 135) << 17 << QRect(154, 21, 62, 21)
        << texts("0 0.5 1")
        << QList<int> {32, 80, 128}
        << texts("0 0.2 0.4 0.6 0.8 1")
        << QList<int> {171, 145, 118, 92, 65, 39};
    // The widest left label is now "-0.5" with 24 pixels, so the plot starts at 38 instead of 32.
    // The x range is -6.38 to 6.38, and -5 lands on floor(38.5 + 1.38 / 12.76 * 90) = 48.
    QTest::newRow("Chart1 plotted")
        << plotted(chart1(), Data::Sin)
        << QRect(1, 20, 223, 0) << QRect(38, 38, 91, 134) << QRect(54, 20, 93, 136) << 17 << QRect(154, 20, 62, 21)
        << texts("-5 0 5")
        << QList<int> {48, 83, 118}
        << texts("-0.5 0 0.5")
        << QList<int> {138, 105, 71};
    // The 371 columns hold 18 labels as wide as "0.1" with their 10 % gap, enough for eleven
    // tenths. The 95 rows hold 95 / 14.3 = 6 labels, so the left axis gets fifths.
    QTest::newRow("Chart2 as designed")
        << chart2()
        << QRect(1, 6, 503, 13) << QRect(32, 37, 371, 95) << QRect(48, 19, 373, 97) << 17 << QRect(428, 19, 68, 21)
        << texts("0 0.1 0.2 0.3 0.4 0.5 0.6 0.7 0.8 0.9 1")
        << QList<int> {32, 69, 106, 143, 180, 217, 254, 291, 328, 365, 402}
        << texts("0 0.2 0.4 0.6 0.8 1")
        << QList<int> {131, 112, 93, 75, 56, 37};
    QTest::newRow("Chart2 showing exp, unadjusted")
        << with(chart2(), Data::Exp)
        << QRect(1, 6, 503, 13) << QRect(32, 37, 371, 95) << QRect(48, 19, 373, 97) << 17 << QRect(428, 19, 68, 21)
        << texts("1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22")
        << QList<int> {32, 50, 67, 85, 102, 120, 138, 155, 173, 191, 208, 226, 243, 261, 279, 296, 314, 332, 349, 367, 384, 402}
        << texts("0.4 0.5 0.6 0.7 0.8 0.9")
        << QList<int> {126, 110, 94, 78, 62, 46};
    // The box is now 117 rows high instead of 114, and 117 * 0.15 = 17.55 rounds to a depth of 18.
    // That costs the plot one column, which moves some of the labels from 7 onwards one column to
    // the left.
    QTest::newRow("Chart2 plotted")
        << plotted(chart2(), Data::Exp)
        << QRect(1, 16, 503, 0) << QRect(32, 35, 370, 97) << QRect(49, 16, 372, 99) << 18 << QRect(428, 16, 68, 21)
        << texts("1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22")
        << QList<int> {32, 50, 67, 85, 102, 120, 137, 155, 173, 190, 208, 225, 243, 260, 278, 296, 313, 331, 348, 366, 383, 401}
        << texts("0.4 0.5 0.6 0.7 0.8 0.9")
        << QList<int> {126, 109, 93, 77, 60, 44};
    QTest::newRow("Chart3 as designed")
        << chart3()
        << QRect(1, 8, 215, 13) << QRect(32, 32, 90, 148) << QRect(41, 21, 92, 150) << 10 << QRect(140, 21, 68, 21)
        << texts("0 0.5 1")
        << QList<int> {32, 77, 121}
        << texts("0 0.2 0.4 0.6 0.8 1")
        << QList<int> {179, 150, 120, 91, 61, 32};
    QTest::newRow("Chart3 showing sqrt, unadjusted")
        << with(chart3(), Data::Sqrt)
        << QRect(1, 8, 215, 13) << QRect(32, 32, 90, 148) << QRect(41, 21, 92, 150) << 10 << QRect(140, 21, 68, 21)
        << texts("5 10 15 20")
        << QList<int> {49, 70, 91, 113}
        << texts("0.3 0.4 0.5 0.6 0.7 0.8 0.9 1")
        << QList<int> {163, 144, 125, 107, 88, 69, 51, 32};
    // The same plot as in the row above from different settings: there the title ended at 8 + 13 =
    // 21, here 10 % of 205 rows is 20.5 and rounds up to 21, with no title height to add.
    QTest::newRow("Chart3 plotted")
        << plotted(chart3(), Data::Sqrt)
        << QRect(1, 21, 215, 0) << QRect(32, 32, 90, 148) << QRect(41, 21, 92, 150) << 10 << QRect(140, 21, 68, 21)
        << texts("5 10 15 20")
        << QList<int> {49, 70, 91, 113}
        << texts("0.3 0.4 0.5 0.6 0.7 0.8 0.9 1")
        << QList<int> {163, 144, 125, 107, 88, 69, 51, 32};
    // Steps of 0.2 would put some rows 14 px apart: 13 px labels with 1 px
    // between them, less than their 10 % (1.3 px).
    QTest::newRow("Chart1 sine, title hidden")
        << [] { Setup s = with(chart1(), Data::Sin); s.titleVisible = false; return s; }()
        << QRect(1, 8, 223, 0) << QRect(38, 26, 91, 146) << QRect(54, 8, 93, 148) << 17 << QRect(154, 8, 62, 21)
        << texts("-5 0 5")
        << QList<int> {48, 83, 118}
        << texts("-0.5 0 0.5")
        << QList<int> {135, 99, 62};
    // The second line pushes the legend and the back wall down by 13 rows. The depth stays 17
    // because the columns are still the shorter side: 110 * 0.15 = 16.5, rounded up.
    QTest::newRow("Chart1 sine, two title lines")
        << [] { Setup s = with(chart1(), Data::Sin); s.titleLines = 2; return s; }()
        << QRect(1, 8, 223, 26) << QRect(38, 52, 91, 120) << QRect(54, 34, 93, 122) << 17 << QRect(154, 34, 62, 21)
        << texts("-5 0 5")
        << QList<int> {48, 83, 118}
        << texts("-0.5 0 0.5")
        << QList<int> {141, 112, 82};
    // Must match the row with the hidden title in every value.
    QTest::newRow("Chart1 sine, no title text")
        << [] { Setup s = with(chart1(), Data::Sin); s.titleLines = 0; return s; }()
        << QRect(1, 8, 223, 0) << QRect(38, 26, 91, 146) << QRect(54, 8, 93, 148) << 17 << QRect(154, 8, 62, 21)
        << texts("-5 0 5")
        << QList<int> {48, 83, 118}
        << texts("-0.5 0 0.5")
        << QList<int> {135, 99, 62};
    QTest::newRow("Chart1 sine, margin 10")
        << [] { Setup s = with(chart1(), Data::Sin); s.marginTop = 10; return s; }()
        << QRect(1, 20, 223, 13) << QRect(38, 51, 91, 121) << QRect(54, 33, 93, 123) << 17 << QRect(154, 33, 62, 21)
        << texts("-5 0 5")
        << QList<int> {48, 83, 118}
        << texts("-0.5 0 0.5")
        << QList<int> {141, 111, 81};
    // Row 0 belongs to the bevel, so even without a margin the title starts at row 1.
    QTest::newRow("Chart1 sine, margin 0")
        << [] { Setup s = with(chart1(), Data::Sin); s.marginTop = 0; return s; }()
        << QRect(1, 1, 223, 13) << QRect(38, 32, 91, 140) << QRect(54, 14, 93, 142) << 17 << QRect(154, 14, 62, 21)
        << texts("-5 0 5")
        << QList<int> {48, 83, 118}
        << texts("-0.5 0 0.5")
        << QList<int> {136, 102, 67};
    QTest::newRow("Chart1 sine, margin 25")
        << [] { Setup s = with(chart1(), Data::Sin); s.marginTop = 25; return s; }()
        << QRect(1, 49, 223, 13) << QRect(38, 80, 91, 92) << QRect(54, 62, 93, 94) << 17 << QRect(154, 62, 62, 21)
        << texts("-5 0 5")
        << QList<int> {48, 83, 118}
        << texts("-0.5 0 0.5")
        << QList<int> {148, 126, 103};
    // The gap decides between twos and fives on these 91 columns. Without a gap 91 / 12 leaves
    // room for 7 labels, exactly the seven from -6 to 6; with 10 % it is 91 / 13.2, room for 6,
    // and the axis falls back to fives.
    QTest::newRow("Chart1 sine, gap 0")
        << [] { Setup s = with(chart1(), Data::Sin); s.gap = 0; return s; }()
        << QRect(1, 8, 223, 13) << QRect(38, 39, 91, 133) << QRect(54, 21, 93, 135) << 17 << QRect(154, 21, 62, 21)
        << texts("-6 -4 -2 0 2 4 6")
        << QList<int> {41, 55, 69, 83, 97, 111, 125}
        << texts("-0.5 0 0.5")
        << QList<int> {138, 105, 72};
    QTest::newRow("Chart1 sine, gap 20")
        << [] { Setup s = with(chart1(), Data::Sin); s.gap = 20; return s; }()
        << QRect(1, 8, 223, 13) << QRect(38, 39, 91, 133) << QRect(54, 21, 93, 135) << 17 << QRect(154, 21, 62, 21)
        << texts("-5 0 5")
        << QList<int> {48, 83, 118}
        << texts("-0.5 0 0.5")
        << QList<int> {138, 105, 72};
    QTest::newRow("Chart2 exp 434 wide, gap 0")
        << [] { Setup s = with(sized(chart2(), {434, 157}), Data::Exp); s.gap = 0; return s; }()
        << QRect(1, 6, 432, 13) << QRect(32, 37, 300, 95) << QRect(48, 19, 302, 97) << 17 << QRect(357, 19, 68, 21)
        << texts("1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22")
        << QList<int> {32, 46, 60, 75, 89, 103, 117, 132, 146, 160, 174, 189, 203, 217, 231, 246, 260, 274, 288, 303, 317, 331}
        << texts("0.4 0.5 0.6 0.7 0.8 0.9")
        << QList<int> {126, 110, 94, 78, 62, 46};
    // 300 / 13.2 = 22.7, so the 22 labels just fit.
    QTest::newRow("Chart2 exp 434 wide, gap 10")
        << [] { Setup s = with(sized(chart2(), {434, 157}), Data::Exp); s.gap = 10; return s; }()
        << QRect(1, 6, 432, 13) << QRect(32, 37, 300, 95) << QRect(48, 19, 302, 97) << 17 << QRect(357, 19, 68, 21)
        << texts("1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22")
        << QList<int> {32, 46, 60, 75, 89, 103, 117, 132, 146, 160, 174, 189, 203, 217, 231, 246, 260, 274, 288, 303, 317, 331}
        << texts("0.4 0.5 0.6 0.7 0.8 0.9")
        << QList<int> {126, 110, 94, 78, 62, 46};
    // 300 / 14.4 = 20.8 is too little for 22 labels, so the step becomes 2 and the labels start at
    // 2, the first even number in 1 to 22.
    QTest::newRow("Chart2 exp 434 wide, gap 20")
        << [] { Setup s = with(sized(chart2(), {434, 157}), Data::Exp); s.gap = 20; return s; }()
        << QRect(1, 6, 432, 13) << QRect(32, 37, 300, 95) << QRect(48, 19, 302, 97) << 17 << QRect(357, 19, 68, 21)
        << texts("2 4 6 8 10 12 14 16 18 20 22")
        << QList<int> {46, 75, 103, 132, 160, 189, 217, 246, 274, 303, 331}
        << texts("0.4 0.5 0.6 0.7 0.8 0.9")
        << QList<int> {126, 110, 94, 78, 62, 46};
    // Depth takes its room at the top and on the right: 5 pixels more than in Chart3 as designed
    // move the plot's top from 32 to 37 and cut its width from 90 to 85, while its lower left
    // corner stays.
    QTest::newRow("Chart3 sqrt, depth 15")
        << [] { Setup s = with(chart3(), Data::Sqrt); s.depth = 15; return s; }()
        << QRect(1, 8, 215, 13) << QRect(32, 37, 85, 143) << QRect(46, 21, 87, 145) << 15 << QRect(140, 21, 68, 21)
        << texts("5 10 15 20")
        << QList<int> {48, 68, 88, 108}
        << texts("0.3 0.4 0.5 0.6 0.7 0.8 0.9 1")
        << QList<int> {163, 145, 127, 109, 91, 73, 55, 37};
    // The shallower box leaves 97 columns instead of 91, and 97 / 13.2 = 7.3 admits the seven even
    // labels.
    QTest::newRow("Chart1 sine, depth 10")
        << [] { Setup s = with(chart1(), Data::Sin); s.depth = 10; return s; }()
        << QRect(1, 8, 223, 13) << QRect(38, 33, 97, 139) << QRect(48, 21, 99, 141) << 11 << QRect(154, 21, 62, 21)
        << texts("-6 -4 -2 0 2 4 6")
        << QList<int> {41, 56, 71, 86, 101, 116, 131}
        << texts("-0.5 0 0.5")
        << QList<int> {137, 102, 67};
    // With no depth the back wall coincides with the front frame around the plot.
    QTest::newRow("Chart1 sine, flat")
        << [] { Setup s = with(chart1(), Data::Sin); s.view3D = false; return s; }()
        << QRect(1, 8, 223, 13) << QRect(38, 22, 108, 150) << QRect(37, 21, 110, 152) << 0 << QRect(154, 21, 62, 21)
        << texts("-6 -4 -2 0 2 4 6")
        << QList<int> {41, 58, 75, 92, 108, 125, 142}
        << texts("-0.5 0 0.5")
        << QList<int> {134, 97, 59};
    // The box now reaches column 223 - 6 = 217 and is 181 columns by 152 rows, so the rows set the
    // depth: 152 * 0.15 = 22.8, rounded to 23.
    QTest::newRow("Chart1 sine, no legend")
        << [] { Setup s = with(chart1(), Data::Sin); s.legend.clear(); return s; }()
        << QRect(1, 8, 223, 13) << QRect(38, 45, 156, 127) << QRect(60, 21, 158, 129) << 23 << QRect()
        << texts("-6 -4 -2 0 2 4 6")
        << QList<int> {43, 67, 91, 116, 140, 164, 188}
        << texts("-0.5 0 0.5")
        << QList<int> {140, 108, 76};
    // Plot, back wall and legend are null rectangles and the axes have no labels, yet the title is
    // still placed: 4 % of 40 rows is 1.6, hence row 2.
    QTest::newRow("too small for a plot")
        << sized(with(chart1(), Data::Sin), {60, 40})
        << QRect(1, 2, 58, 13) << QRect() << QRect() << 0 << QRect()
        << QStringList {}
        << QList<int> {}
        << QStringList {}
        << QList<int> {};
    // The left axis shows only "0", which puts its line at column 19. The box of 23 columns by 49
    // rows gets a depth of 23 * 0.15 = 3.45, so 3.
    QTest::newRow("just big enough")
        << sized(with(chart1(), Data::Sin), {120, 90})
        << QRect(1, 4, 118, 13) << QRect(20, 21, 18, 44) << QRect(22, 17, 20, 46) << 3 << QRect(49, 17, 62, 21)
        << texts("0")
        << QList<int> {29}
        << texts("0")
        << QList<int> {43};
    // clang-format on
}

// Compares from the outside in. QCOMPARE leaves the function at the first mismatch, so a wrong
// title or plot is reported before the labels that move along with it.
void tst_ChartLayout::layout()
{
    QFETCH(Setup, setup);
    QFETCH(QRect, title);
    QFETCH(QRect, plot);
    QFETCH(QRect, back);
    QFETCH(int, depth);
    QFETCH(QRect, legend);
    QFETCH(QStringList, xTexts);
    QFETCH(QList<int>, xColumns);
    QFETCH(QStringList, yTexts);
    QFETCH(QList<int>, yRows);

    // The FakeMetrics is a temporary that is gone after this statement, so the layout must not
    // hold on to it.
    const ChartLayout l = computeChartLayout(input(setup), FakeMetrics());
    QCOMPARE(l.title, title);
    QCOMPARE(l.plot, plot);
    QCOMPARE(l.back, back);
    QCOMPARE(l.depth, depth);
    QCOMPARE(l.legend, legend);
    QCOMPARE(l.x.texts(), xTexts);
    QCOMPARE(positions(l.x), xColumns);
    QCOMPARE(l.y.texts(), yTexts);
    QCOMPARE(positions(l.y), yRows);
}

// Adds the label rectangles to what layout() checks; boxes and texts pair up by index. In the
// first row the axis line is on 172, and four rows of tick and two of gap put the bottom labels at
// 179. "-5" on column 48 starts at 48 - 6 = 42, and "-0.5" on row 138 starts at 138 - 6 = 132.
void tst_ChartLayout::labelBoxes_data()
{
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<QRect>("plot");
    QTest::addColumn<QStringList>("xTexts");
    QTest::addColumn<QList<QRect>>("xBoxes");
    QTest::addColumn<QStringList>("yTexts");
    QTest::addColumn<QList<QRect>>("yBoxes");

    // Left labels end left of their ticks (two pixels gap, four of tick),
    // centred on their rows; bottom labels hang below their ticks, centred,
    // unless that would take them past the panel's inner edge, where they
    // are kept inside.
    // clang-format off
    QTest::newRow("Chart1 plotted")
        << plotted(chart1(), Data::Sin)
        << QRect(38, 38, 91, 134)
        << texts("-5 0 5")
        << QList<QRect> {{42, 179, 12, 13}, {80, 179, 6, 13}, {115, 179, 6, 13}}
        << texts("-0.5 0 0.5")
        << QList<QRect> {{1, 132, 30, 13}, {1, 99, 30, 13}, {1, 65, 30, 13}};
    // A narrow panel: depth lround(96 * 0.15) = 14 from the 96 columns the
    // flat box would have; labels near the edges, still centred.
    QTest::newRow("narrow, no legend")
        << sized([] { Setup s = with(chart1(), Data::Sin); s.legend.clear(); return s; }(), {140, 197})
        << QRect(38, 36, 80, 136)
        << texts("-5 0 5")
        << QList<QRect> {{41, 179, 12, 13}, {75, 179, 6, 13}, {105, 179, 6, 13}}
        << texts("-0.5 0 0.5")
        << QList<QRect> {{1, 131, 30, 13}, {1, 98, 30, 13}, {1, 64, 30, 13}};
    // Inside the bevel the panel is columns 1..298. The title line takes rows
    // 8..20 and the axis row is 198 - 4 - 13 - 2 - 4 = 175; with no legend
    // the box ends at 298 - 6 = 292. At most ten left labels fit on the 153
    // rows, so "0" to "1" go in fifths, three characters wide: the axis is at
    // 1 + 6 + 18 + 2 + 4 = 31 and the plot runs from 32 to 291. Its 260
    // columns hold 13 labels as wide as "100": tens (11) fit, fives (21) do
    // not. Ticks at
    // floor(32.5 + v / 100 * 259); left rows at floor(174.5 - v * 152).
    // "100" centred on 291 would start at 291 - 9 = 282 and end at 299: it is
    // kept inside at 299 - 18 = 281.
    QTest::newRow("flat, no legend, 0 to 100")
        << Setup {{300, 200}, 4, true, 10, 15, Data::Percent, QString(), 1, false}
        << QRect(32, 22, 260, 153)
        << texts("0 10 20 30 40 50 60 70 80 90 100")
        << QList<QRect> {{29, 182, 6, 13}, {52, 182, 12, 13}, {78, 182, 12, 13},
                         {104, 182, 12, 13}, {130, 182, 12, 13}, {156, 182, 12, 13},
                         {181, 182, 12, 13}, {207, 182, 12, 13}, {233, 182, 12, 13},
                         {259, 182, 12, 13}, {281, 182, 18, 13}}
        << texts("0 0.2 0.4 0.6 0.8 1")
        << QList<QRect> {{1, 168, 24, 13}, {1, 138, 24, 13}, {1, 107, 24, 13},
                         {1, 77, 24, 13}, {1, 46, 24, 13}, {1, 16, 24, 13}};
    // The same panel with one-character left labels "0" to "5": the axis is
    // at 1 + 6 + 6 + 2 + 4 = 19 and the plot runs from 20 to 291. Only five
    // labels of "-100000" fit on 272 columns, so the step is 50000, ticks at
    // floor(20.5 + f * 271). Centred, "-100000" (42 pixels) would start at
    // 20 - 21 = -1 and "100000" (36) end at 291 - 18 + 35 = 308: they are
    // kept inside at 1 and at 299 - 36 = 263.
    QTest::newRow("flat, no legend, both ends kept inside")
        << Setup {{300, 200}, 4, true, 10, 15, Data::WideSpan, QString(), 1, false}
        << QRect(20, 22, 272, 153)
        << texts("-100000 -50000 0 50000 100000")
        << QList<QRect> {{1, 182, 42, 13}, {70, 182, 36, 13}, {153, 182, 6, 13},
                         {208, 182, 30, 13}, {263, 182, 36, 13}}
        << texts("0 1 2 3 4 5")
        << QList<QRect> {{1, 168, 12, 13}, {1, 138, 12, 13}, {1, 107, 12, 13},
                         {1, 77, 12, 13}, {1, 46, 12, 13}, {1, 16, 12, 13}};
    // clang-format on
}

void tst_ChartLayout::labelBoxes()
{
    QFETCH(Setup, setup);
    QFETCH(QRect, plot);
    QFETCH(QStringList, xTexts);
    QFETCH(QList<QRect>, xBoxes);
    QFETCH(QStringList, yTexts);
    QFETCH(QList<QRect>, yBoxes);

    const ChartLayout l = computeChartLayout(input(setup), FakeMetrics());
    QCOMPARE(l.plot, plot);
    QCOMPARE(l.x.texts(), xTexts);
    QCOMPARE(l.y.texts(), yTexts);
    // The sizes are compared before the loops because the loops index the labels by the number of
    // expected boxes, and a shorter label list would be read past its end.
    QCOMPARE(l.x.labels.size(), xBoxes.size());
    QCOMPARE(l.y.labels.size(), yBoxes.size());
    for (qsizetype i = 0; i < xBoxes.size(); ++i)
        QCOMPARE(l.x.labels[i].box, xBoxes[i]);
    for (qsizetype i = 0; i < yBoxes.size(); ++i)
        QCOMPARE(l.y.labels[i].box, yBoxes[i]);
}

// Starts from the plotted sine, whose own extents of about -6.38 to 6.38 must have no say once an
// axis is no longer automatic.
void tst_ChartLayout::setRange()
{
    // A set range is shown exactly, labelled at nice steps inside it.
    ChartLayoutInput in = input(plotted(chart1(), Data::Sin));
    in.bottom.automatic = false;
    // 2.5 is not a multiple of the label step 1, so a range rounded to its labels would show up
    // here; 0.25 and 0.75 do the same for the left axis with its tenths.
    in.bottom.range = {-1, 2.5};
    in.left.automatic = false;
    in.left.range = {0.25, 0.75};
    const ChartLayout l = computeChartLayout(in, FakeMetrics());
    QCOMPARE(l.x.range.min, -1.0);
    QCOMPARE(l.x.range.max, 2.5);
    QCOMPARE(l.y.range.min, 0.25);
    QCOMPARE(l.y.range.max, 0.75);
    // Starts at column 32, not at 38 as for the automatic sine, since "0.3" is one character
    // shorter than "-0.5".
    QCOMPARE(l.plot, QRect(32, 38, 97, 134));
    QCOMPARE(l.x.texts(), texts("-1 0 1 2"));
    QCOMPARE(l.y.texts(), texts("0.3 0.4 0.5 0.6 0.7"));
    const PlotView view = l.view();
    QCOMPARE(view.x.min, -1.0);
    QCOMPARE(view.x.max, 2.5);
    QCOMPARE(view.y.min, 0.25);
    QCOMPARE(view.y.max, 0.75);
}

// Works through the inside of the legend: a 4-pixel margin, a swatch 14 wide, 4 pixels of gap,
// then the text, which puts it at 428 + 4 + 14 + 4 = 450.
void tst_ChartLayout::legendRows()
{
    // Chart2 as designed: one row for Series3, its swatch vertically centred.
    const ChartLayout l = computeChartLayout(input(chart2()), FakeMetrics());
    QCOMPARE(l.legend, QRect(428, 19, 68, 21));
    QCOMPARE(l.legendShadow, QRect(430, 21, 68, 21));
    QCOMPARE(l.legendRows.size(), 1);
    // The text line covers rows 23 to 35, and a swatch 6 rows high starts at 23 + (13 - 6) / 2 =
    // 26, rounded down.
    QCOMPARE(l.legendRows[0].swatch, QRect(432, 26, 14, 6));
    QCOMPARE(l.legendRows[0].textBox, QRect(450, 23, 45, 13));
    QCOMPARE(l.legendRows[0].text, QStringLiteral("Series3"));
    QCOMPARE(l.legendRows[0].color, QColor(Qt::red));

    // Two entries: as wide as the wider, one line each.
    ChartLayoutInput in = input(chart2());
    in.legendEntries.append({QColor(Qt::blue), QStringLiteral("a longer one")});
    const ChartLayout two = computeChartLayout(in, FakeMetrics());
    // The right edge stays at 496 and the frame grows to the left: twelve characters make 72 + 26
    // = 98 columns, and 496 - 98 = 398.
    QCOMPARE(two.legend, QRect(398, 19, 98, 34));
    QCOMPARE(two.legendRows[1].textBox, QRect(420, 36, 75, 13));
}

// Chart1 without data has both axes at 0 to 1, so the values 0 and 1 are the ends of the plot.
void tst_ChartLayout::view()
{
    // The view's edges run through the centres of the plot's outer pixels.
    const ChartLayout l = computeChartLayout(input(chart1()), FakeMetrics());
    QCOMPARE(l.plot, QRect(32, 39, 97, 133));
    const PlotView v = l.view();
    // One less than the plot each way, from centre 32.5 to centre 128.5. With the full 97 columns
    // the value 1 would fall on 129, just outside the plot.
    QCOMPARE(v.area, QRectF(32.5, 39.5, 96, 132));
    QCOMPARE(l.column(0), 32);
    QCOMPARE(l.column(1), 128);
    // Rows count downwards while y grows upwards, so 0 is on the plot's last row, 39 + 133 - 1 =
    // 171.
    QCOMPARE(l.row(0), 171);
    QCOMPARE(l.row(1), 39);
    // Outside the range: clamped to the plot.
    QCOMPARE(l.column(-5), 32);
    QCOMPARE(l.row(7), 39);
}

// Runs without an application object, which is possible because FakeMetrics stands in for real
// fonts. The moc include below is needed as the Q_OBJECT class is defined in a .cpp file.
QTEST_APPLESS_MAIN(tst_ChartLayout)
#include "tst_chartlayout.moc"
