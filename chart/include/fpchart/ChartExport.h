#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>

class QPrinter;
class TChart;

/// Getting a chart out of the program: as a picture (PNG, SVG, PDF, on the
/// clipboard, on paper) or as the numbers of its series.
namespace ChartExport {

enum class ImageFormat { Png, Svg, Pdf };

/// The format a file name's suffix asks for.
std::optional<ImageFormat> formatForFileName(const QString &fileName);

/// The chart as it shows on screen, without the readout, rubber band or
/// focus frame, at \a devicePixelRatio.
QImage image(TChart &chart, double devicePixelRatio);

/// The chart in \a format: PNG at the chart's device pixel ratio; SVG and
/// PDF as vector drawings with text as text and each series as the polyline
/// the screen shows.
QByteArray imageData(TChart &chart, ImageFormat format);

/// The chart on \a printer's page, scaled to fit it, keeping its shape.
void print(TChart &chart, QPrinter &printer);

/// Every point of every series: a header line with the series' titles, then
/// one line per point index holding each series' X and Y, separated by
/// \a separator (tab or comma; comma quotes what needs it). Numbers are in
/// their shortest form that reads back to the same double.
QString dataText(const TChart &chart, QChar separator);

/// The shortest text that reads back to exactly \a value ("0.87", "-1e-308",
/// "nan", "inf").
QString roundTripText(double value);

/// Writes \a data to \a fileName all or nothing: on failure no file is left
/// half written and an old one is unchanged; \a error gets the reason.
bool writeFile(const QString &fileName, const QByteArray &data, QString *error);

} // namespace ChartExport
