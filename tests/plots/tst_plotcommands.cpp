// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#include "RecordingForm.h"
#include "plots/PlotCommands.h"

#include <QTest>

#include <algorithm>
#include <array>

using plots::PlotCommand;

// Runs the plot and exit commands on a RecordingForm, then checks the log of calls and the state
// they leave in its charts, labels and series. Each test builds its own form, so no state passes
// from one test to the next. The metatype declaration lets PlotCommand serve as a test data
// column, which the _data functions fill and QFETCH reads back by name.
Q_DECLARE_METATYPE(PlotCommand)

namespace {

// Ends each entry with a newline, so the boundaries between entries count in a comparison; an
// empty log gives an empty array.
QByteArray joined(const std::vector<std::string> &lines)
{
    QByteArray out;
    for (const std::string &line : lines)
        out += QByteArray::fromStdString(line) + '\n';
    return out;
}

// Asks the command's own slot for its samples, so the expected count follows the sample set.
std::size_t sampleCount(PlotCommand command)
{
    return plots::plotSlot(command).samples().size();
}

} // namespace

class TestPlotCommands : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void runsItsSlotInOrder_data()
    {
        QTest::addColumn<PlotCommand>("command");
        QTest::addColumn<QString>("chart");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("series");
        QTest::addColumn<int>("points");
        // The sine row runs from -22 * 0.29 = -6.38 to 22 * 0.29 = 6.38 in 45 points; the other
        // two count from 1 to 22.
        QTest::addColumn<double>("firstX");
        QTest::addColumn<double>("lastX");

        // The middle rows cross over: "График 2" adjusts Chart2 but fills the
        // series shown by Chart3, and "График 3" the other way round.
        QTest::newRow("N1") << PlotCommand::N1 << "Chart1"
                            << "Label1"
                            << "sin(x)"
                            << "Series1" << 45 << -6.38 << 6.38;
        QTest::newRow("N21") << PlotCommand::N21 << "Chart2"
                             << "Label2"
                             << "sqrt(i)*1/i"
                             << "Series2" << 22 << 1.0 << 22.0;
        QTest::newRow("N31") << PlotCommand::N31 << "Chart3"
                             << "Label3"
                             << "exp(-1/x)"
                             << "Series3" << 22 << 1.0 << 22.0;
    }
    // Builds the complete log the command should produce and compares it as a whole, so an extra,
    // missing or misplaced call fails, including a call on another command's chart, label or
    // series.
    void runsItsSlotInOrder()
    {
        QFETCH(PlotCommand, command);
        QFETCH(QString, chart);
        QFETCH(QString, label);
        QFETCH(QString, caption);
        QFETCH(QString, series);
        QFETCH(int, points);
        QFETCH(double, firstX);
        QFETCH(double, lastX);

        RecordingForm form;
        plots::runPlot(form, command);

        const std::string c = chart.toStdString();
        const std::string s = series.toStdString();
        std::vector<std::string> expected {
            c + ".title.visible=false",
            c + ".bottomAxis.labelsSeparation=20",
            c + ".marginTop=10",
            label.toStdString() + ".caption=" + caption.toStdString(),
            s + ".clear",
        };
        // Adds one entry per point after the five fixed ones, so the sine row expects 50 entries
        // and the others 27.
        expected.insert(expected.end(), static_cast<std::size_t>(points), s + ".addXY");
        QCOMPARE(joined(form.log), joined(expected));

        // The command's numeric value doubles as the index of its series, so the enumerators must
        // keep the order of the series.
        const auto &added = form.seriesSet.at(static_cast<std::size_t>(command)).points;
        const plots::SampleSet samples = plots::plotSlot(command).samples();
        QCOMPARE(added.size(), samples.size());
        for (std::size_t k = 0; k < added.size(); ++k) {
            // QCOMPARE allows doubles a small relative difference, so this shows that the right
            // samples arrived in the right order, not that they are equal bit for bit.
            QCOMPARE(added[k].x, samples[k].X);
            QCOMPARE(added[k].y, samples[k].Y);
            QCOMPARE(added[k].label, std::string());
            QCOMPARE(added[k].colour, plots::kSeriesOwnColour);
        }
        // front() and back() need a non-empty vector; the log comparison above has already
        // required at least 22 points.
        QCOMPARE(added.front().x, firstX);
        QCOMPARE(added.back().x, lastX);
    }

    // Each command writes its own label's exact text and leaves the other two
    // as they were; the other commands, run after it, do not overwrite it.
    void labelsKeepTheirText_data()
    {
        QTest::addColumn<PlotCommand>("command");
        QTest::addColumn<int>("label");
        QTest::newRow("N1") << PlotCommand::N1 << 0;
        QTest::newRow("N21") << PlotCommand::N21 << 1;
        QTest::newRow("N31") << PlotCommand::N31 << 2;
    }
    void labelsKeepTheirText()
    {
        QFETCH(PlotCommand, command);
        QFETCH(int, label);
        // These are the captions RecordingForm gives its labels at construction; the first loop
        // confirms them, so that an unchanged label can be recognised later.
        const std::array<QString, 3> names {QStringLiteral("Label1"), QStringLiteral("Label2"),
                                            QStringLiteral("Label3")};
        const std::array<QString, 3> captions {
            QStringLiteral("sin(x)"), QStringLiteral("sqrt(i)*1/i"), QStringLiteral("exp(-1/x)")};
        const auto caption = [](const RecordingForm &form, std::size_t k) {
            return QString::fromStdString(form.labels.at(k).caption);
        };

        RecordingForm form;
        for (std::size_t k = 0; k < names.size(); ++k)
            QCOMPARE(caption(form, k), names.at(k));
        plots::runPlot(form, command);
        for (std::size_t k = 0; k < names.size(); ++k) {
            // For N21 the index is 1, so Label2 must read "sqrt(i)*1/i" while Label1 and Label3
            // still show their names.
            const bool own = k == static_cast<std::size_t>(label);
            QCOMPARE(caption(form, k), own ? captions.at(k) : names.at(k));
        }

        // After the two remaining commands all three captions must be in place, whichever command
        // ran first.
        for (PlotCommand other : {PlotCommand::N1, PlotCommand::N21, PlotCommand::N31}) {
            if (other != command)
                plots::runPlot(form, other);
        }
        for (std::size_t k = 0; k < captions.size(); ++k)
            QCOMPARE(caption(form, k), captions.at(k));
    }

    void repeatingReplacesPoints_data()
    {
        QTest::addColumn<PlotCommand>("command");
        QTest::newRow("N1") << PlotCommand::N1;
        QTest::newRow("N21") << PlotCommand::N21;
        QTest::newRow("N31") << PlotCommand::N31;
    }
    void repeatingReplacesPoints()
    {
        QFETCH(PlotCommand, command);
        RecordingForm form;
        plots::runPlot(form, command);
        // A copy, not a reference: the runs below change the same vector, and a reference would
        // compare it with itself.
        const auto once = form.seriesSet.at(static_cast<std::size_t>(command)).points;
        plots::runPlot(form, command);
        plots::runPlot(form, command);
        const auto &thrice = form.seriesSet.at(static_cast<std::size_t>(command)).points;
        // Without the clear before each fill, the sine series would hold 3 * 45 = 135 points here.
        QCOMPARE(thrice.size(), sampleCount(command));
        QVERIFY(thrice == once);
    }

    // Every permutation of the three commands ends in the same state.
    void orderDoesNotMatter()
    {
        // Must start in ascending order, because next_permutation returns false once it wraps
        // round to the lowest arrangement; a later start would skip those before it. The count of
        // 6 at the end confirms that none was missed.
        std::array<PlotCommand, 3> order {PlotCommand::N1, PlotCommand::N21, PlotCommand::N31};
        RecordingForm reference;
        for (PlotCommand command : order)
            plots::runPlot(reference, command);
        int permutations = 0;
        do {
            RecordingForm form;
            for (PlotCommand command : order)
                plots::runPlot(form, command);
            for (std::size_t k = 0; k < 3; ++k) {
                QVERIFY(form.charts.at(k) == reference.charts.at(k));
                // Equality with the reference form would also hold if no command hid a title, so
                // the hidden state is checked by itself.
                QVERIFY(!form.charts.at(k).titleVisible);
                QVERIFY(form.seriesSet.at(k).points == reference.seriesSet.at(k).points);
                QCOMPARE(form.labels.at(k).caption, reference.labels.at(k).caption);
            }
            ++permutations;
        } while (std::next_permutation(order.begin(), order.end()));
        QCOMPARE(permutations, 6);
    }

    void exitOnlyCloses()
    {
        RecordingForm form;
        plots::runExit(form.window());
        // The whole log must be this one entry, which rules out any recorded call on a chart,
        // label or series.
        QCOMPARE(joined(form.log), QByteArray("Form1.close\n"));
        for (const auto &series : form.seriesSet)
            QVERIFY(series.points.empty());
    }
};

// No application object is created; the tests work on the recording form and need no event loop.
QTEST_APPLESS_MAIN(TestPlotCommands)
#include "tst_plotcommands.moc"
