// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#include "window/AppIdentity.h"
#include "window/DialogTitles.h"
#include "window/FileDialogFormats.h"
#include "window/FormFont.h"
#include "window/SessionBus.h"
#include "window/Startup.h"
#include "window/Translations.h"
#include "window/Unit1.h"

#include <QApplication>

#include <optional>

// Sets up the application object, fonts, texts and dialogs in that order, then hands runMainWindow
// a factory for the form; an exception during that setup is printed and ends the program with
// status 1.
int main(int argc, char *argv[])
{
    guardSessionBus();
    std::unique_ptr<QApplication> app;
    // Declared after the application object, so that it goes first.
    std::optional<FormFontPreparation> fonts;
    try {
        app = createApplication(argc, argv);
        // The optional lets this outlive the try block yet be built only once the application
        // object exists.
        fonts.emplace();
        installTranslations(*app);
        keepDialogTitlesWhole(*app);
        formatFileDialogsInDefaultLocale(*app);
    } catch (...) {
        printError(currentExceptionMessage());
        return 1;
    }
    setApplicationIdentity();
    return runMainWindow([] { return std::make_unique<TForm1>(); });
}
