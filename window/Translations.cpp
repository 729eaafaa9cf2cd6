// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#include "window/Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {

bool install(QCoreApplication &app, const QLocale &locale, const QString &name,
             const QString &directory)
{
    auto *translator = new QTranslator(&app);
    if (translator->load(locale, name, QStringLiteral("_"), directory)
        && QCoreApplication::installTranslator(translator))
        return true;
    delete translator;
    return false;
}

} // namespace

void installTranslations(QCoreApplication &app)
{
    // The catalog lives in a static library, where nothing else would pull
    // its resource in.
    Q_INIT_RESOURCE(translations);
    const QString qtDirectory = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // "qt" gathers all of Qt's modules for a language; some languages have
    // only the base module's catalog.
    if (!install(app, QLocale(), QStringLiteral("qt"), qtDirectory))
        install(app, QLocale(), QStringLiteral("qtbase"), qtDirectory);
    install(app, QLocale(QLocale::Russian), QStringLiteral("function-plots"),
            QStringLiteral(":/i18n"));
}
