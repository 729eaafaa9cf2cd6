// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

// Renders the program's SVG icon to the PNG renditions that the program
// compiles in and the package installs, or checks that the committed ones
// are still what the SVG gives.
//
//   fp-render-icons SVG DIR SIZE...          writes DIR/function-plots-SIZE.png
//   fp-render-icons --check SVG DIR SIZE...  exits 1 if any differs
#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

QImage render(QSvgRenderer &svg, int size)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    svg.render(&painter);
    return image;
}

// Largest difference of any channel at any pixel of two images of one size.
int difference(const QImage &a, const QImage &b)
{
    int worst = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    }
    return worst;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    const bool check = !args.isEmpty() && args.first() == QLatin1String("--check");
    if (check)
        args.removeFirst();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: fp-render-icons [--check] SVG DIR SIZE...\n");
        return 2;
    }
    QSvgRenderer svg(args.takeFirst());
    if (!svg.isValid()) {
        std::fprintf(stderr, "fp-render-icons: cannot read the SVG\n");
        return 1;
    }
    const QString dir = args.takeFirst();
    int status = 0;
    for (const QString &arg : args) {
        const int size = arg.toInt();
        const QString path = dir + QStringLiteral("/function-plots-%1.png").arg(size);
        const QImage image = render(svg, size);
        if (!check) {
            if (!image.save(path, "PNG", 9)) {
                std::fprintf(stderr, "fp-render-icons: cannot write %s\n", qPrintable(path));
                status = 1;
            }
            continue;
        }
        const QImage committed = QImage(path).convertToFormat(QImage::Format_ARGB32);
        if (committed.size() != image.size()) {
            std::fprintf(stderr, "fp-render-icons: %s is %dx%d, not %dx%d\n", qPrintable(path),
                         committed.width(), committed.height(), size, size);
            status = 1;
            continue;
        }
        // Antialiasing may round a step apart between Qt versions.
        const int diff = difference(image, committed);
        if (diff > 2) {
            std::fprintf(stderr,
                         "fp-render-icons: %s is not the SVG at %dx%d (differs by %d); "
                         "rebuild the target render-icons\n",
                         qPrintable(path), size, size, diff);
            status = 1;
        }
    }
    return status;
}
