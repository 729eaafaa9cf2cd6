#pragma once

#include <QList>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRect>
#include <QString>

#include <array>
#include <optional>

class QEvent;
class QKeyEvent;
class QMenu;
class QMouseEvent;
class QPainter;
class QWheelEvent;
class TChart;
class TFastLineSeries;

/// What a user can do with a chart: read a point under the cursor, zoom to
/// a dragged box, zoom with the wheel about the cursor, pan with the middle
/// button or Ctrl and the left one, work it from the keyboard and open its
/// context menu (reset, copy and save the picture or the data, print).
///
/// Made and owned by its chart, whose events it watches. Every kind of
/// interaction is on by default and can be turned off.
class ChartInteraction : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool readoutEnabled READ readoutEnabled WRITE setReadoutEnabled NOTIFY changed)
    Q_PROPERTY(bool zoomEnabled READ zoomEnabled WRITE setZoomEnabled NOTIFY changed)
    Q_PROPERTY(bool panEnabled READ panEnabled WRITE setPanEnabled NOTIFY changed)
    Q_PROPERTY(
        bool contextMenuEnabled READ contextMenuEnabled WRITE setContextMenuEnabled NOTIFY changed)

public:
    explicit ChartInteraction(TChart *chart);
    ~ChartInteraction() override;

    bool readoutEnabled() const;
    void setReadoutEnabled(bool on);
    bool zoomEnabled() const;
    void setZoomEnabled(bool on);
    bool panEnabled() const;
    void setPanEnabled(bool on);
    bool contextMenuEnabled() const;
    void setContextMenuEnabled(bool on);

    /// A point of a series near a position, as the readout shows it: its
    /// values as drawn (scaled by the value lists' multipliers).
    struct Hit
    {
        QPointer<TFastLineSeries> series;
        int index = -1;
        double x = 0;
        double y = 0;
    };
    /// The point nearest to \a pos (widget coordinates) within a few pixels,
    /// among the points shown in the plot area.
    std::optional<Hit> hitAt(QPointF pos) const;
    /// The point the readout marks now, if any.
    std::optional<Hit> markedPoint() const;
    /// The readout's text for \a hit: the series' title, then its X and Y.
    static QString readoutText(const Hit &hit);

    /// Both axes back on their automatic ranges.
    void resetView();
    /// Shows exactly the values under the widget rectangle \a box.
    void zoomToBox(const QRectF &box);
    /// Scales both ranges by \a factor (below 1 zooms in) about the widget
    /// point \a centre, whose values stay where they are.
    void zoomBy(double factor, QPointF centre);
    /// Moves the view so the data follows the mouse by \a pixels.
    void panBy(QPointF pixels);

    /// The context menu while it is open.
    QMenu *contextMenu() const;
    /// Opens the context menu at \a globalPos.
    void openContextMenu(QPoint globalPos);

    /// True while the focus frame shows: the chart has focus that came from
    /// the keyboard.
    bool focusFrameShown() const;

    /// Draws the rubber band, the marked point and the focus frame over the
    /// chart; the chart calls it last in its paintEvent().
    void paintOverlay(QPainter &painter) const;
    /// Leaves the overlay out of paintings that are exported.
    void setOverlaySuppressed(bool suppressed);

    /// Lets the interaction follow \a series, which its chart draws.
    void watchSeries(TFastLineSeries *series);

    /// The file names the save commands ask for; tests and scripts may answer
    /// in place of the file dialog. Empty cancels.
    using FileNameProvider
        = QString (*)(QWidget *parent, const QString &caption, const QString &suggested,
                      const QString &filters, QString *selectedFilter);
    static void setFileNameProvider(FileNameProvider provider);

Q_SIGNALS:
    void changed();
    /// The accessible description changed; it is told to assistive
    /// technology at most once per turn of the event loop.
    void descriptionChanged(const QString &description);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool handleEvent(QEvent *event);
    bool mousePress(QMouseEvent *event);
    bool mouseMove(QMouseEvent *event);
    bool mouseRelease(QMouseEvent *event);
    bool wheel(QWheelEvent *event);
    bool keyPress(QKeyEvent *event);
    void setHover(QPointF pos, QPoint globalPos);
    void clearHover();
    /// Pans from \a ranges (x0, x1, y0, y1) by \a pixels, as panBy() does.
    void panFrom(const std::array<double, 4> &ranges, QPointF pixels);
    void setRanges(double x0, double x1, double y0, double y1);
    void scheduleDescription();
    void announceDescription();
    void saveImage();
    void saveData();
    void print();

    enum class Drag { None, Band, Pan };

    TChart *m_chart;
    bool m_readout = true;
    bool m_zoom = true;
    bool m_pan = true;
    bool m_contextMenu = true;

    Drag m_drag = Drag::None;
    QPoint m_pressPos;
    QPoint m_dragPos;
    std::array<double, 4> m_panStart {0, 0, 0, 1}; // x0, x1, y0, y1 at the press

    std::optional<Hit> m_marked;
    bool m_focusFrame = false;
    bool m_overlaySuppressed = false;
    QPointer<QMenu> m_menu;
    QList<QPointer<TFastLineSeries>> m_watched;

    bool m_descriptionPending = false;
    QString m_description;
};
