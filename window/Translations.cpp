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

bool isRussian(const QString &name)
{
    return name == QLatin1String("ru") || name.startsWith(QLatin1String("ru_"))
        || name.startsWith(QLatin1String("ru."));
}

} // namespace

bool desktopSpeaksRussian(const QString &language, const QString &lcAll, const QString &lcMessages,
                          const QString &lang)
{
    // gettext's order: LC_ALL, LC_MESSAGES, LANG give the locale; where it
    // is not C, LANGUAGE's first entry overrides its language.
    const QString locale = !lcAll.isEmpty() ? lcAll : !lcMessages.isEmpty() ? lcMessages : lang;
    if (locale.isEmpty() || locale == QLatin1String("C") || locale.startsWith(QLatin1String("C."))
        || locale == QLatin1String("POSIX"))
        return false;
    const QString first = language.section(QLatin1Char(':'), 0, 0);
    return isRussian(first.isEmpty() ? locale : first);
}

void installTranslations(QCoreApplication &app)
{
    // The catalog lives in a static library, where nothing else would pull
    // its resource in.
    Q_INIT_RESOURCE(translations);
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    // Qt's dialogs show sizes, dates and page measures in the default
    // locale. The charts write their numbers with QString::number, which
    // knows no locale, so their pictures stay as they are.
    QLocale::setDefault(russian);
    // The base module's catalog holds every text of Qt's widgets, dialogs
    // and printing; "qt_ru" would load the other modules' catalogs as well.
    install(app, russian, QStringLiteral("qtbase"),
            QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    install(app, russian, QStringLiteral("function-plots"), QStringLiteral(":/i18n"));
    // A desktop's own file dialog speaks the desktop's language; where that
    // is not Russian, Qt's dialogs speak the program's.
    if (!desktopSpeaksRussian(qEnvironmentVariable("LANGUAGE"), qEnvironmentVariable("LC_ALL"),
                              qEnvironmentVariable("LC_MESSAGES"), qEnvironmentVariable("LANG")))
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
}
