// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

// Saves a file of a given size through the chart component's file writer:
// export_writer FILE MEBIBYTES. The export test kills it half way.

#include <fpchart/ExportFormats.h>

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 3)
        return 2;
    const QByteArray data(args[2].toLongLong() << 20, 'n');
    QString error;
    if (!fpchart::ChartExport::writeFile(args[1], data, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
