// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#pragma once

#include <fpchart/fpchart_export.h>

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QString>

#include <memory>
#include <optional>

class QMenu;
class QWidget;
class TChart;
class TFastLineSeries;

namespace fpchart {

class ChartContext;
struct InteractionAccess;
struct Overlay;

/// What a user can do with a chart: read a point under the cursor, zoom to
/// a dragged box, zoom with the wheel about the cursor, pan with the middle
/// button or Ctrl and the left one, zoom and pan one axis alone over its
/// labels, step back and forward through the views, work it from the
/// keyboard and open its context menu (reset and step through the view,
/// copy and save the picture or the data, print).
///
/// Made and owned by its chart, whose events it watches. Every kind of
/// interaction is on by default and can be turned off.
class FPCHART_EXPORT ChartInteraction : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool readoutEnabled READ readoutEnabled WRITE setReadoutEnabled NOTIFY changed)
    Q_PROPERTY(bool zoomEnabled READ zoomEnabled WRITE setZoomEnabled NOTIFY changed)
    Q_PROPERTY(bool panEnabled READ panEnabled WRITE setPanEnabled NOTIFY changed)
    Q_PROPERTY(
        bool contextMenuEnabled READ contextMenuEnabled WRITE setContextMenuEnabled NOTIFY changed)

public:
    ~ChartInteraction() override;

    /// Whether pointing at a curve shows its nearest point in a tooltip.
    ///@{
    bool readoutEnabled() const;
    void setReadoutEnabled(bool on);
    ///@}
    /// Whether a dragged box, the wheel and the + and - keys zoom, and a
    /// double click resets the view.
    ///@{
    bool zoomEnabled() const;
    void setZoomEnabled(bool on);
    ///@}
    /// Whether the middle button, Ctrl with the left one and the arrow keys
    /// move the view.
    ///@{
    bool panEnabled() const;
    void setPanEnabled(bool on);
    ///@}
    /// Whether a right click, the Menu key or Shift+F10 opens the context
    /// menu.
    ///@{
    bool contextMenuEnabled() const;
    void setContextMenuEnabled(bool on);
    ///@}

    /// A point of a series near a position, as the readout shows it: its
    /// values as drawn (scaled by the value lists' multipliers).
    struct Hit
    {
        /// The series the point belongs to; null once it is destroyed.
        QPointer<TFastLineSeries> series;
        /// The point's index in the series, as TFastLineSeries::xValue() takes it.
        int index = -1;
        /// The point's values as drawn.
        ///@{
        double x = 0;
        double y = 0;
        ///@}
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
    /// Shows exactly the values under the widget rectangle \a box, which
    /// must lie within the plot area and have a width and a height; any
    /// other box is refused and changes nothing.
    void zoomToBox(const QRectF &box);
    /// Scales both ranges by \a factor (below 1 zooms in) about the widget
    /// point \a centre, whose values stay where they are.
    void zoomBy(double factor, QPointF centre);
    /// Moves the view so the data follows the mouse by \a pixels.
    void panBy(QPointF pixels);

    /// Whether there is a view before the one shown to step back to.
    ///
    /// Every zoom, pan and reset, by the user or through the functions
    /// above, is one step of the view's history, which goBack() and
    /// goForward() step through as plotting toolbars do. A view set by other
    /// means since the last step counts as a step of its own, so going back
    /// always returns to the view before the one shown.
    bool canGoBack() const;
    /// Whether there is a view after the one shown, left by goBack().
    bool canGoForward() const;
    /// Shows the view before the one shown, if there is one; see canGoBack().
    void goBack();
    /// Shows the view after the one shown, if there is one.
    void goForward();

    /// The context menu while it is open.
    QMenu *contextMenu() const;
    /// Opens the context menu at \a globalPos.
    void openContextMenu(QPoint globalPos);

    /// True while the focus frame shows: the chart has focus that came from
    /// the keyboard.
    bool focusFrameShown() const;

    /// The file names the save commands ask for; tests and scripts may answer
    /// in place of the file dialog. Empty cancels.
    using FileNameProvider
        = QString (*)(QWidget *parent, const QString &caption, const QString &suggested,
                      const QString &filters, QString *selectedFilter);
    /// Answers the save commands of every chart through \a provider, or
    /// through the file dialog again when it is null.
    static void setFileNameProvider(FileNameProvider provider);

Q_SIGNALS:
    /// One of the settings above changed to a new value.
    void changed();
    /// The accessible description changed; it is told to assistive
    /// technology at most once per turn of the event loop.
    void descriptionChanged(const QString &description);

protected:
    /// Takes the chart's mouse, wheel, key, focus and context-menu events
    /// for the kinds of interaction that are on.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Made by the chart, which paints its overlay and tells it of series.
    friend class ::TChart;
    // The component's own way to the rest (see widget/ChartInteraction_p.h).
    friend struct InteractionAccess;
    ChartInteraction(ChartContext &chart, QObject *parent);
    /// What shows over the chart now.
    Overlay overlay() const;
    /// Lets the interaction follow \a series, which its chart draws.
    void watchSeries(TFastLineSeries *series);

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace fpchart
