// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#include "window/Unit1.h"

#include "plots/PlotCommands.h"
#include "ui_Unit1.h"
#include "window/Form1Targets.h"
#include "window/FormFont.h"
#include "window/FrameFit.h"
#include "window/MenuBarCommands.h"
#include "window/Unit1Series.h"
#include <fpchart/TChart.h>
#include <fpchart/TFastLineSeries.h>

#include <QAction>
#include <QFont>
#include <QLabel>
#include <QMenuBar>

namespace {

// Builds the form from the generated Ui class and the series table, then routes menu commands to
// the plotting code. The constructor copies the widget pointers into members, creates the series,
// then its own targets, and connects the actions last. A triggered action runs its handler inside
// a guard, and the handler works on the current targets. An exception's message goes to the
// installed reporter or, without one, to a message box.
void applyLayout(TChartValueList &values, const ValueListLayout &layout)
{
    values.setName(fromUtf8(layout.name));
    values.setMultiplier(layout.multiplier);
    values.setOrder(layout.order);
    values.setDateTime(layout.dateTime);
}

} // namespace

TForm1::TForm1(QWidget *parent) : QMainWindow(parent)
{
    addFormFontFallbacks();

    // This object only holds pointers and ends with the constructor; the widgets belong to the
    // form, so the copies in the members stay valid.
    Ui::Form1 ui;
    ui.setupUi(this);
    MainMenu1 = ui.MainMenu1;
    Chart1 = ui.Chart1;
    Chart2 = ui.Chart2;
    Chart3 = ui.Chart3;
    N1 = ui.N1;
    N21 = ui.N21;
    N31 = ui.N31;
    N2 = ui.N2;
    Label1 = ui.Label1;
    Label2 = ui.Label2;
    Label3 = ui.Label3;
    announceCommandsOnce(*MainMenu1);

    // Rows refer to members by pointer to member: for Series2, this->*layout.chart is Chart3. The
    // chart pointers must therefore be set before this loop, as they start out null.
    for (const SeriesLayout &layout : kUnit1Series) {
        auto *series = new TFastLineSeries(this);
        this->*layout.series = series;
        series->setObjectName(fromUtf8(layout.name));
        series->setTitle(fromUtf8(layout.title));
        series->setSeriesColor(QColor::fromRgba(layout.seriesColor));
        // The pen is a copy, so the new colour takes effect only through setLinePen; its other
        // attributes are kept.
        QPen pen = series->linePen();
        pen.setColor(QColor::fromRgba(layout.linePenColor));
        series->setLinePen(pen);
        series->setMarksVisible(layout.marksVisible);
        series->setMarksArrowLength(layout.marksArrowLength);
        applyLayout(*series->xValues(), layout.xValues);
        applyLayout(*series->yValues(), layout.yValues);
        series->setParentChart(this->*layout.chart);
    }

    m_ownTargets = std::make_unique<Form1Targets>(*this);
    m_targets = m_ownTargets.get();

    bind(N1, &TForm1::N1Click);
    bind(N21, &TForm1::N21Click);
    bind(N31, &TForm1::N31Click);
    bind(N2, &TForm1::N2Click);
}

TForm1::~TForm1()
{
    // The series go down with the form's children, after this object has
    // stopped being a TForm1; they must not call back into it.
    for (TFastLineSeries *series : {Series1, Series2, Series3})
        disconnect(series, nullptr, this, nullptr);
}

void TForm1::N2Click(QObject * /*Sender*/)
{
    plots::runExit(m_targets->window());
}

void TForm1::N1Click(QObject * /*Sender*/)
{
    plots::runPlot(*m_targets, plots::PlotCommand::N1);
}

void TForm1::N21Click(QObject * /*Sender*/)
{
    plots::runPlot(*m_targets, plots::PlotCommand::N21);
}

void TForm1::N31Click(QObject * /*Sender*/)
{
    plots::runPlot(*m_targets, plots::PlotCommand::N31);
}

QRect TForm1::outerGeometry() const
{
    return frameGeometry();
}

void TForm1::setOuterGeometry(const QRect &outer)
{
    placeWithFrame(*this, outer);
}

int TForm1::fontPixelSize() const
{
    // Qt gives -1 here if the font's size was set in points.
    return font().pixelSize();
}

void TForm1::setFontPixelSize(int pixels)
{
    QFont f = font();
    f.setPixelSize(pixels);
    setFont(f);
}

void TForm1::setErrorReporter(ErrorReporter reporter)
{
    m_reportError = std::move(reporter);
}

plots::FormTargets &TForm1::targets()
{
    return *m_targets;
}

void TForm1::setTargets(plots::FormTargets *targets)
{
    // Keeps m_targets non-null, so the click handlers dereference it unchecked. Only the raw
    // pointer is stored: a caller's object must stay alive until it is replaced.
    m_targets = targets ? targets : m_ownTargets.get();
}

void TForm1::bind(QAction *action, Handler handler)
{
    // An exception from a command stops here: it must not unwind through the
    // menu bar's event handling that emitted the signal.
    connect(action, &QAction::triggered, this, [this, action, handler] {
        runGuarded([&] { (this->*handler)(action); },
                   [this](const QString &message) { reportError(message); });
    });
}

void TForm1::reportError(const QString &message)
{
    if (m_reportError)
        m_reportError(message);
    else
        showErrorBox(this, message);
}
