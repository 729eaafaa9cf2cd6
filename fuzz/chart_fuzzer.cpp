// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

// Fuzzes one TChart with one TFastLineSeries: the input is a stream of
// operations (add points, clear, change settings, resize, paint) and after
// each one the series and chart are checked against a model kept here, so a
// wrong answer is a finding just like a crash.
//
// Input format: one configuration byte, then operations. Each operation is
// one byte (taken modulo the number of operations) followed by its operands;
// a short input reads as zeros. fuzz/make_seeds.py writes inputs in this form.

#include "ChartFuzzRun.h"

#include <fpchart/ChartExport.h>
#include <fpchart/ChartInteraction.h>
#include <fpchart/TChart.h>
#include <fpchart/TChartAxis.h>
#include <fpchart/TChartValueList.h>
#include <fpchart/TFastLineSeries.h>

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPen>
#include <QPointer>
#include <QString>
#include <QWheelEvent>
#include <QtGlobal>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

namespace {

enum class Op : std::uint8_t {
    AddRaw, // x: f64, y: f64
    AddSpecial, // x: u8, y: u8 (indices into specialValue)
    AddRun, // n: u16, x0: u8, step: u8, y pattern: u8, y scale: u8
    Clear,
    MarginTop, // int operand
    LabelsSeparation, // int operand
    Chart3DPercent, // int operand
    TitleVisible, // u8
    TitleLines, // u8: number of lines
    View3D, // u8
    LegendVisible, // u8
    Resize, // w: u16, h: u16
    MarksVisible, // u8
    MarksArrowLength, // int operand
    Reattach, // detach the series and attach it again
    Paint,
    XMultiplier, // u8 (index into specialValue)
    YMultiplier, // u8
    AddStyled, // x: u8, y: u8 (specialValue), colour: u8, label: u8 (0: none)
    XOrder, // u8: none, ascending or descending
    SeriesTitle, // u8: length of the legend text
    LineWidth, // u8: pen width in pixels
    Wheel, // x: u16, y: u16, angle: i16
    Drag, // kind: u8 (left, middle, Ctrl+left), from x, y: u16, to x, y: u16
    Key, // u8: index into the chart's keys
    SetRange, // axis: u8, minimum: u8, maximum: u8 (specialValue)
    Hover, // x: u16, y: u16
    DoubleClick, // x: u16, y: u16
    CopyData, // the data text, read back against the series
    Count
};

constexpr std::size_t kMaxPoints = 20000; // keeps one input's run time bounded
// A point that lands among the others moves those after it, in the series
// and in the model, and the check that follows reads it at once; so points
// moved are counted, and adds that would move more are skipped.
constexpr std::size_t kMaxMoved = 20'000'000;
constexpr int kMaxSide = 4000;
constexpr int kUsualMaxSide = 640; // larger sides cost layout time, so they are rarer
constexpr qint64 kBigArea = qint64 {1024} * 1024; // at most one paint this large per input
// Painting and checking every point cost in proportion to the points, so
// they are spaced; the layout is checked after every step.
constexpr int kPaintEvery = 64; // steps between automatic paints and full checks
constexpr int kMaxPaintOps = 8; // explicit paints (each with a full check) honoured per input
// Each view change makes the chart lay itself out again, text measuring included.
constexpr int kMaxViewOps = 48; // view changes by events honoured per input

[[noreturn]] void fail(const char *what, double a = 0, double b = 0)
{
    std::fprintf(stderr, "chart_fuzzer: invariant violated: %s (%.17g, %.17g)\n", what, a, b);
    std::fflush(stderr);
    std::abort();
}

void check(bool ok, const char *what, double a = 0, double b = 0)
{
    if (!ok)
        fail(what, a, b);
}

class Reader
{
public:
    Reader(const std::uint8_t *data, std::size_t size) : m_data(data), m_size(size) { }

    bool atEnd() const { return m_pos >= m_size; }

    template<class T> T read()
    {
        unsigned char bytes[sizeof(T)] = {};
        const std::size_t n = std::min(sizeof(T), m_size - std::min(m_pos, m_size));
        if (n > 0)
            std::memcpy(bytes, m_data + m_pos, n);
        m_pos += sizeof(T);
        T value;
        std::memcpy(&value, bytes, sizeof(T));
        return value;
    }

    std::uint8_t byte() { return read<std::uint8_t>(); }

    /// Half the time a small value around the useful range, otherwise any int.
    int setting()
    {
        const std::uint8_t kind = byte();
        if (kind & 1)
            return read<std::int32_t>();
        return static_cast<std::int8_t>(byte());
    }

private:
    const std::uint8_t *m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
};

/// A chart side from 1 to kMaxSide pixels; one value in eight may exceed
/// kUsualMaxSide.
int side(std::uint16_t v)
{
    const int low = v & 0x1fff;
    return 1 + ((v >> 13) == 7 ? low % kMaxSide : low % kUsualMaxSide);
}

bool sameValue(double a, double b)
{
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) && std::isnan(b);
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

QColor pointColour(std::uint8_t code)
{
    if (code == 0)
        return QColor();
    return QColor::fromRgb(0xff000000u | ((code * 0x010305u) & 0xffffffu));
}

QString pointLabel(std::uint8_t code)
{
    return code == 0 ? QString() : QStringLiteral("p%1").arg(code);
}

struct Point
{
    double x;
    double y;
    std::uint8_t colour; // 0: the series' colour
    std::uint8_t label; // 0: none
};

/// What the series must hold: the accepted points in the order the X list
/// keeps (a new point after those of equal X; a change of order sorts the
/// points stably).
struct Model
{
    std::vector<Point> points;
    TChartValueList::Order order = TChartValueList::loAscending;

    bool before(double a, double b) const
    {
        return order == TChartValueList::loDescending ? a > b : a < b;
    }

    std::size_t insertPosition(double x) const
    {
        if (order == TChartValueList::loNone)
            return points.size();
        const auto at
            = std::upper_bound(points.begin(), points.end(), x,
                               [this](double v, const Point &p) { return before(v, p.x); });
        return static_cast<std::size_t>(at - points.begin());
    }

    void setOrder(TChartValueList::Order o)
    {
        if (o == order)
            return;
        order = o;
        if (o != TChartValueList::loNone)
            std::stable_sort(points.begin(), points.end(),
                             [this](const Point &a, const Point &b) { return before(a.x, b.x); });
    }

    double specialValue(std::uint8_t index) const
    {
        constexpr double inf = std::numeric_limits<double>::infinity();
        const double last = points.empty() ? 0.0 : points.back().x;
        const double first = points.empty() ? 0.0 : points.front().x;
        switch (index % 26) {
        case 0:
            return 0.0;
        case 1:
            return -0.0;
        case 2:
            return 1.0;
        case 3:
            return -1.0;
        case 4:
            return std::numeric_limits<double>::quiet_NaN();
        case 5:
            return inf;
        case 6:
            return -inf;
        case 7:
            return 1e308;
        case 8:
            return -1e308;
        case 9:
            return std::numeric_limits<double>::max();
        case 10:
            return std::numeric_limits<double>::lowest();
        case 11:
            return std::numeric_limits<double>::denorm_min();
        case 12:
            return -std::numeric_limits<double>::denorm_min();
        case 13:
            return std::numeric_limits<double>::min();
        case 14:
            return 1e-300;
        case 15:
            return 0.29;
        case 16:
            return 1e15;
        case 17:
            return -1e15;
        case 18:
            return 9007199254740992.0; // 2^53
        case 19:
            return 1e-7;
        case 20:
            return last; // equal X
        case 21:
            return last - 1.0; // descending X
        case 22:
            return std::nextafter(last, inf);
        case 23:
            return first;
        case 24:
            return std::nextafter(first, -inf);
        default:
            return 2147483648.0; // just past int
        }
    }
};

class Session
{
public:
    explicit Session(std::uint8_t config)
    {
        m_chart = new TChart;
        // Bit 0: the chart owns the series, or we do; bit 1: who dies first.
        m_series = new TFastLineSeries((config & 1) ? static_cast<QObject *>(m_chart) : nullptr);
        m_ownsSeries = !(config & 1);
        m_seriesFirst = (config & 2) != 0;
        m_series->setParentChart(m_chart);
        m_chart->resize(1 + (config >> 2) * 8, 1 + (config >> 2) * 6);
    }

    ~Session()
    {
        if (m_ownsSeries && m_seriesFirst)
            delete m_series;
        delete m_chart;
        if (m_ownsSeries && !m_seriesFirst) {
            check(m_series != nullptr, "series deleted with a chart that did not own it");
            check(m_series->parentChart() == nullptr, "series still attached to a deleted chart");
            m_series->clear(); // must not reach the deleted chart
            delete m_series;
        }
    }

    /// What the input has exercised so far.
    ChartFuzzRun report() const { return m_report; }

    void run(Reader &in)
    {
        int step = 0;
        while (!in.atEnd()) {
            const auto op = static_cast<Op>(in.byte() % static_cast<std::uint8_t>(Op::Count));
            apply(op, in);
            ++m_report.operations;
            checkQuick();
            checkLayout();
            if (++step % kPaintEvery == 0) {
                checkFull();
                paint();
            }
        }
        checkFull();
        paint();
        checkFull();
    }

private:
    void add(double x, double y, std::uint8_t colour = 0, std::uint8_t label = 0)
    {
        if (m_model.points.size() >= kMaxPoints)
            return;
        if (std::isfinite(x)) {
            const std::size_t moved = m_model.points.size() - m_model.insertPosition(x);
            if (moved > kMaxMoved - m_moved)
                return;
            m_moved += moved;
        }
        const int index = m_series->addXY(x, y, pointLabel(label), pointColour(colour));
        if (!std::isfinite(x)) {
            check(index == -1, "addXY accepted a non-finite X", x, index);
            return;
        }
        const std::size_t expected = m_model.insertPosition(x);
        check(index == static_cast<int>(expected), "addXY returned the wrong index", index,
              static_cast<double>(expected));
        m_model.points.insert(m_model.points.begin() + static_cast<std::ptrdiff_t>(expected),
                              Point {x, y, colour, label});
        checkPoint(index);
    }

    /// Point \a i of the series against the model.
    void checkPoint(int i) const
    {
        const Point &p = m_model.points[static_cast<std::size_t>(i)];
        check(sameValue(m_series->xValue(i), p.x), "raw X differs", m_series->xValue(i), p.x);
        check(sameValue(m_series->yValue(i), p.y), "raw Y differs", m_series->yValue(i), p.y);
        check(m_series->valueColor(i) == pointColour(p.colour), "kept colour differs", i, p.colour);
        check(m_series->valueLabel(i) == pointLabel(p.label), "kept label differs", i, p.label);
    }

    void addRun(Reader &in)
    {
        const int n = 1 + in.read<std::uint16_t>() % 2048;
        const double x0 = m_model.specialValue(in.byte());
        double step = m_model.specialValue(in.byte());
        const std::uint8_t pattern = in.byte();
        const double scale = m_model.specialValue(in.byte());
        for (int i = 0; i < n; ++i) {
            const double k = static_cast<double>(i);
            double y = 0;
            switch (pattern % 4) {
            case 0:
                y = std::sin(k * 0.29) * scale;
                break;
            case 1:
                y = (i % 2) ? scale : -scale;
                break;
            case 2:
                y = (i % 7 == 3) ? std::numeric_limits<double>::quiet_NaN() : k;
                break;
            default:
                y = scale;
                break;
            }
            add(x0 + k * step, y);
        }
    }

    void apply(Op op, Reader &in)
    {
        switch (op) {
        case Op::AddRaw: {
            const double x = in.read<double>();
            const double y = in.read<double>();
            add(x, y);
            break;
        }
        case Op::AddSpecial: {
            const double x = m_model.specialValue(in.byte());
            const double y = m_model.specialValue(in.byte());
            add(x, y);
            break;
        }
        case Op::AddRun:
            addRun(in);
            break;
        case Op::Clear:
            m_series->clear();
            m_model.points.clear();
            check(m_chart->bottomAxis()->automatic() && m_chart->leftAxis()->automatic(),
                  "clearing left the axes off automatic");
            break;
        case Op::MarginTop:
            m_chart->setMarginTop(in.setting());
            break;
        case Op::LabelsSeparation:
            m_chart->setBottomAxisLabelsSeparation(in.setting());
            break;
        case Op::Chart3DPercent:
            m_chart->setChart3DPercent(in.setting());
            break;
        case Op::TitleVisible:
            m_chart->setTitleVisible(in.byte() & 1);
            break;
        case Op::TitleLines: {
            QStringList lines;
            const int n = in.byte() % 5;
            for (int i = 0; i < n; ++i)
                lines << (i % 2 ? QString() : QStringLiteral("Title %1").arg(i));
            m_chart->setTitleText(lines);
            break;
        }
        case Op::View3D:
            m_chart->setView3D(in.byte() & 1);
            break;
        case Op::LegendVisible:
            m_chart->setLegendVisible(in.byte() & 1);
            break;
        case Op::Resize: {
            const int w = side(in.read<std::uint16_t>());
            const int h = side(in.read<std::uint16_t>());
            m_chart->resize(w, h);
            check(m_chart->width() == w && m_chart->height() == h, "resize not taken", w, h);
            break;
        }
        case Op::MarksVisible:
            m_series->setMarksVisible(in.byte() & 1);
            break;
        case Op::MarksArrowLength:
            m_series->setMarksArrowLength(in.setting());
            break;
        case Op::Reattach:
            m_series->setParentChart(nullptr);
            check(!m_chart->seriesList().contains(m_series), "detached series still listed");
            m_series->setParentChart(m_chart);
            break;
        case Op::Paint:
            if (++m_paintOps > kMaxPaintOps)
                break;
            checkFull();
            paint();
            break;
        // Multipliers only scale what is shown; the raw values stay.
        // A non-finite one is refused with a warning.
        case Op::XMultiplier:
            m_series->xValues()->setMultiplier(m_model.specialValue(in.byte()));
            break;
        case Op::YMultiplier:
            m_series->yValues()->setMultiplier(m_model.specialValue(in.byte()));
            break;
        case Op::AddStyled: {
            const double x = m_model.specialValue(in.byte());
            const double y = m_model.specialValue(in.byte());
            const std::uint8_t colour = in.byte();
            add(x, y, colour, in.byte());
            break;
        }
        case Op::XOrder: {
            const auto order = static_cast<TChartValueList::Order>(in.byte() % 3);
            m_series->xValues()->setOrder(order);
            m_model.setOrder(order);
            break;
        }
        case Op::SeriesTitle: {
            const int n = in.byte();
            QString title(n, QLatin1Char('W'));
            if (n % 3 == 1)
                title[n / 2] = QLatin1Char('\n');
            m_series->setTitle(title);
            break;
        }
        case Op::LineWidth: {
            QPen pen = m_series->linePen();
            pen.setWidth(in.byte() % 64);
            m_series->setLinePen(pen);
            break;
        }
        case Op::Wheel: {
            const QPoint at = position(in);
            const int angle = in.read<std::int16_t>();
            if (++m_viewOps > kMaxViewOps)
                break;
            const QPointF pos(at);
            QWheelEvent event(pos, pos, QPoint(), QPoint(0, angle), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(m_chart, &event);
            break;
        }
        case Op::Drag: {
            const std::uint8_t kind = in.byte() % 3;
            const QPoint from = position(in);
            const QPoint to = position(in);
            if (++m_viewOps > kMaxViewOps)
                break;
            const Qt::MouseButton button = kind == 1 ? Qt::MiddleButton : Qt::LeftButton;
            const Qt::KeyboardModifiers modifiers
                = kind == 2 ? Qt::ControlModifier : Qt::NoModifier;
            mouse(QEvent::MouseButtonPress, from, button, button, modifiers);
            mouse(QEvent::MouseMove, (from + to) / 2, Qt::NoButton, button, modifiers);
            mouse(QEvent::MouseMove, to, Qt::NoButton, button, modifiers);
            mouse(QEvent::MouseButtonRelease, to, button, Qt::NoButton, modifiers);
            break;
        }
        case Op::Key: {
            static constexpr int keys[]
                = {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up,   Qt::Key_Down,
                   Qt::Key_Plus, Qt::Key_Minus, Qt::Key_Home, Qt::Key_Escape};
            const int key = keys[in.byte() % std::size(keys)];
            if (++m_viewOps > kMaxViewOps)
                break;
            QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
            QCoreApplication::sendEvent(m_chart, &event);
            break;
        }
        case Op::SetRange: {
            const std::uint8_t axis = in.byte();
            const double lo = m_model.specialValue(in.byte());
            const double hi = m_model.specialValue(in.byte());
            TChartAxis *target = axis & 1 ? m_chart->leftAxis() : m_chart->bottomAxis();
            const double before[2] = {target->minimum(), target->maximum()};
            target->setRange(lo, hi);
            const bool taken = std::isfinite(lo) && std::isfinite(hi) && lo < hi;
            if (taken)
                check(!target->automatic() && target->minimum() == lo && target->maximum() == hi,
                      "setRange not shown exactly", lo, hi);
            else
                check(target->minimum() == before[0] && target->maximum() == before[1],
                      "refused setRange changed the range", lo, hi);
            break;
        }
        case Op::Hover: {
            const QPoint at = position(in);
            if (++m_viewOps > kMaxViewOps)
                break;
            mouse(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            if (const auto hit = m_chart->interaction()->markedPoint()) {
                check(hit->series == m_series && hit->index >= 0 && hit->index < m_series->count(),
                      "readout marks a point that is not there", hit->index);
                check(std::isfinite(hit->x) && std::isfinite(hit->y),
                      "readout of a non-finite point", hit->x, hit->y);
                check(!fpchart::ChartInteraction::readoutText(*hit).isEmpty(), "empty readout");
            }
            break;
        }
        case Op::DoubleClick: {
            const QPoint at = position(in);
            if (++m_viewOps > kMaxViewOps)
                break;
            mouse(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, {});
            mouse(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, {});
            mouse(QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton, {});
            mouse(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, {});
            break;
        }
        case Op::CopyData:
            if (++m_copyOps <= kMaxPaintOps)
                checkDataText();
            break;
        case Op::Count:
            break;
        }
    }

    /// A point in or a little around the chart.
    QPoint position(Reader &in) const
    {
        const int x = in.read<std::uint16_t>() % (m_chart->width() + 20) - 10;
        const int y = in.read<std::uint16_t>() % (m_chart->height() + 20) - 10;
        return {x, y};
    }

    void mouse(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers modifiers)
    {
        QMouseEvent event(type, QPointF(at), QPointF(at), button, buttons, modifiers);
        QCoreApplication::sendEvent(m_chart, &event);
    }

    /// The copied data reads back to every raw value, bit for bit.
    void checkDataText() const
    {
        const QString text = fpchart::ChartExport::dataText(*m_chart, QLatin1Char('\t'));
        const QStringList lines = text.split(QLatin1Char('\n'));
        const int n = m_series->count();
        check(lines.size() == n + 2 && lines.last().isEmpty(), "data text has the wrong lines",
              static_cast<double>(lines.size()), n);
        for (int i = 0; i < n; ++i) {
            const QStringList cells = lines[i + 1].split(QLatin1Char('\t'));
            check(cells.size() == 2, "data line without two cells", i);
            for (int c = 0; c < 2; ++c) {
                const QByteArray cell = cells[c].toLatin1();
                double value = 0;
                const auto [end, ec] = std::from_chars(cell.begin(), cell.end(), value);
                const double expected = c == 0 ? m_series->xValue(i) : m_series->yValue(i);
                check(ec == std::errc() && end == cell.end() && sameValue(value, expected),
                      "data text does not read back", value, expected);
            }
        }
    }

    void checkQuick() const
    {
        ++m_report.quickChecks;
        const auto n = static_cast<int>(m_model.points.size());
        check(m_series->count() == n, "count differs from accepted additions", m_series->count(),
              n);
        check(m_series->parentChart() == m_chart, "series lost its chart");
        check(m_chart->seriesList().size() == 1 && m_chart->seriesList().front() == m_series,
              "chart does not list exactly its one series");
        const fpchart::Extents b = m_series->bounds();
        if (b.valid) {
            check(std::isfinite(b.x.min) && std::isfinite(b.x.max) && std::isfinite(b.y.min)
                      && std::isfinite(b.y.max),
                  "series bounds not finite");
            check(b.x.min <= b.x.max && b.y.min <= b.y.max, "series bounds inverted");
        }
    }

    /// The chart's geometry and axes.
    void checkLayout() const
    {
        ++m_report.layoutChecks;
        const QRect plot = m_chart->plotRect();
        check(plot.isEmpty() || m_chart->rect().contains(plot), "plot area outside the chart",
              plot.width(), plot.height());
        check(m_chart->depth3D() >= 0 && (m_chart->view3D() || m_chart->depth3D() == 0),
              "3-D depth negative or without the 3-D view", m_chart->depth3D());
        const fpchart::Extents b = m_series->bounds();
        checkAxis(*m_chart->bottomAxis(), b.valid, b.x.min, b.x.max, plot.width());
        checkAxis(*m_chart->leftAxis(), b.valid, b.y.min, b.y.max, plot.height());
    }

    /// The range is finite, ordered and covers the data; the labels lie in
    /// it, ascending, at most one per pixel. A label may stray past an end by
    /// rounding, but by far less than a pixel.
    static void checkAxis(const TChartAxis &axis, bool valid, double lo, double hi, int length)
    {
        const double min = axis.minimum();
        const double max = axis.maximum();
        const QList<double> labels = axis.labelValues();
        const auto ensure = [&](bool ok, const char *what) {
            if (ok)
                return;
            std::fprintf(stderr,
                         "chart_fuzzer: %s axis: range [%.17g, %.17g], data [%.17g, %.17g]%s, "
                         "%d pixels, labels:",
                         axis.position() == TChartAxis::Position::Left ? "left" : "bottom", min,
                         max, lo, hi, valid ? "" : " (none)", length);
            for (double v : labels)
                std::fprintf(stderr, " %.17g", v);
            std::fprintf(stderr, "\n");
            fail(what);
        };
        ensure(std::isfinite(min) && std::isfinite(max), "axis range not finite");
        ensure(min < max, "axis range empty or inverted");
        ensure(!valid || !axis.automatic() || (min <= lo && hi <= max),
               "axis range does not cover the data");
        for (const QString &text : axis.labelTexts())
            ensure(!text.contains(QLatin1String("nan"), Qt::CaseInsensitive)
                       && !text.contains(QLatin1String("inf"), Qt::CaseInsensitive),
                   "axis label not a number");
        if (length >= 2) {
            // The mapping runs both ways through the plot's pixels.
            const double middle = axis.mapToPixel(min / 2 + max / 2);
            const double back = axis.mapToPixel(axis.mapFromPixel(middle));
            ensure(std::isfinite(middle) && std::isfinite(back) && std::abs(back - middle) < 1,
                   "axis mapping not invertible");
        }
        ensure(labels.size() <= std::max(length, 0) + 2, "more axis labels than pixels");
        const double slack = max * 1e-9 - min * 1e-9; // no overflow for any finite range
        for (qsizetype i = 0; i < labels.size(); ++i) {
            const double v = labels[i];
            ensure(std::isfinite(v) && v >= min - slack && v <= max + slack,
                   "axis label outside the range");
            ensure(i == 0 || labels[i - 1] < v, "axis labels not ascending");
        }
    }

    void checkFull() const
    {
        ++m_report.fullChecks;
        checkQuick();
        checkLayout();
        const int n = m_series->count();
        for (int i = 0; i < n; ++i) {
            checkPoint(i);
            if (i > 0 && m_model.order != TChartValueList::loNone)
                check(!m_model.before(m_series->xValue(i), m_series->xValue(i - 1)),
                      "X out of order", i, m_series->xValue(i));
        }
        // Unscaled, the bounds are exactly the extremes of the points.
        if (m_series->xValues()->multiplier() != 1.0 || m_series->yValues()->multiplier() != 1.0)
            return;
        const fpchart::Extents b = m_series->bounds();
        constexpr double inf = std::numeric_limits<double>::infinity();
        double minX = inf, maxX = -inf, minY = inf, maxY = -inf;
        for (const Point &p : m_model.points) {
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
            if (std::isfinite(p.y)) {
                minY = std::min(minY, p.y);
                maxY = std::max(maxY, p.y);
            }
        }
        check(b.valid == std::isfinite(minY), "bounds valid without a finite Y, or not with one");
        if (b.valid) {
            check(b.x.min == minX && b.x.max == maxX, "X bounds wrong", b.x.min, b.x.max);
            check(b.y.min == minY && b.y.max == maxY, "Y bounds wrong", b.y.min, b.y.max);
        }
    }

    void paint()
    {
        const QSize size = m_chart->size();
        const qint64 area = qint64(size.width()) * size.height();
        if (area > kBigArea) {
            if (m_bigPaintDone)
                return;
            m_bigPaintDone = true;
        }
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        check(!image.isNull(), "no image for the chart's size", size.width(), size.height());
        image.fill(0);
        m_chart->render(&image);
        ++m_report.paints;
    }

    TChart *m_chart = nullptr;
    QPointer<TFastLineSeries> m_series;
    bool m_ownsSeries = false;
    bool m_seriesFirst = false;
    bool m_bigPaintDone = false;
    int m_paintOps = 0;
    int m_copyOps = 0;
    int m_viewOps = 0;
    std::size_t m_moved = 0; // points moved by adds among the others
    Model m_model;
    mutable ChartFuzzRun m_report; // counted by the const checks too
};

void messageHandler(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    // The chart warns about settings it refuses; that is expected here, but
    // a critical or fatal message is a finding. Only the first warnings are
    // shown, so the log stays readable at thousands of runs a second.
    static int shown = 0;
    const bool finding = type == QtCriticalMsg || type == QtFatalMsg;
    if (finding || shown < 20) {
        ++shown;
        std::fprintf(stderr, "chart_fuzzer: Qt message (%d): %s\n", static_cast<int>(type),
                     qPrintable(message));
    }
    if (finding) {
        std::fflush(stderr);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // A test replaying inputs brings its own application.
    if (QCoreApplication::instance() == nullptr) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // QApplication keeps references to argc and argv, and must not eat
        // libFuzzer's flags, so it gets arguments of its own.
        static int argc = 1;
        static char name[] = "chart_fuzzer";
        static char *argv[] = {name, nullptr};
        new QApplication(argc, argv); // lives until exit
    }
    qInstallMessageHandler(messageHandler);
    return 0;
}

ChartFuzzRun runChartFuzzInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return {};
    Reader in(data + 1, size - 1);
    Session session(data[0]);
    session.run(in);
    ChartFuzzRun report = session.report();
    report.accepted = true;
    return report;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    runChartFuzzInput(data, size);
    return 0;
}
