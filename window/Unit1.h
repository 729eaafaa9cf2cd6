// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#pragma once

#include "window/ErrorReporter.h"

#include <QMainWindow>
#include <QRect>

#include <memory>

class QAction;
class QLabel;
class QMenuBar;
class TChart;
class TFastLineSeries;

namespace plots {
class FormTargets;
}

class Form1Targets;

/// The program's one window: three chart panels with their caption labels and
/// line series, and a menu bar whose four commands plot the three functions or
/// end the program.
///
/// Everything on the window is declared in Unit1.ui (widgets) and Unit1Series.h
/// (series) and created with the form; the form owns every component.
class TForm1 : public QMainWindow
{
    Q_OBJECT
    /// Position and size of the window including the frame the window system
    /// draws around it (the client area where it draws none).
    Q_PROPERTY(QRect outerGeometry READ outerGeometry WRITE setOuterGeometry)
    /// Height of the form's font in pixels, which .ui font entries cannot hold.
    Q_PROPERTY(int fontPixelSize READ fontPixelSize WRITE setFontPixelSize)

public:
    QMenuBar *MainMenu1 = nullptr;
    TChart *Chart1 = nullptr;
    TChart *Chart2 = nullptr;
    TChart *Chart3 = nullptr;
    QAction *N1 = nullptr;
    QAction *N21 = nullptr;
    QAction *N31 = nullptr;
    QAction *N2 = nullptr;
    TFastLineSeries *Series1 = nullptr;
    QLabel *Label1 = nullptr;
    TFastLineSeries *Series2 = nullptr;
    TFastLineSeries *Series3 = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *Label3 = nullptr;

    /// "Выход": closes the window, which ends the program.
    void N2Click(QObject *Sender);
    /// "График": sine into Chart1.
    void N1Click(QObject *Sender);
    /// "График 2": adjusts Chart2, fills Series2 (shown by Chart3).
    void N21Click(QObject *Sender);
    /// "График 3": adjusts Chart3, fills Series3 (shown by Chart2).
    void N31Click(QObject *Sender);

    explicit TForm1(QWidget *parent = nullptr);
    ~TForm1() override;

    QRect outerGeometry() const;
    void setOuterGeometry(const QRect &outer);

    int fontPixelSize() const;
    void setFontPixelSize(int pixels);

    /// Where the menu commands send the message of an exception they throw;
    /// by default a message box over the form. An empty reporter restores it.
    void setErrorReporter(ErrorReporter reporter);

    /// The components the commands work on. A test may interpose its own
    /// targets (for instance a wrapper around these that throws); nullptr
    /// restores the form's own. The form does not take ownership.
    plots::FormTargets &targets();
    void setTargets(plots::FormTargets *targets);

private:
    using Handler = void (TForm1::*)(QObject *);
    void bind(QAction *action, Handler handler);
    void reportError(const QString &message);

    std::unique_ptr<Form1Targets> m_ownTargets;
    plots::FormTargets *m_targets = nullptr;
    ErrorReporter m_reportError;
};
