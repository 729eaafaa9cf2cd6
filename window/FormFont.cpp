// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#include "window/FormFont.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QStringList>
#include <QThread>

#include <algorithm>
#include <mutex>
#include <tuple>

namespace {

const QString formFamily = QStringLiteral("MS Sans Serif");
std::once_flag fallbacksAdded;

bool coversLatinAndCyrillic(const QString &family)
{
    const QList<QFontDatabase::WritingSystem> systems = QFontDatabase::writingSystems(family);
    return systems.contains(QFontDatabase::Latin) && systems.contains(QFontDatabase::Cyrillic)
        && !systems.contains(QFontDatabase::Symbol);
}

} // namespace

QString latinCyrillicFallback()
{
    QFont generic(QStringLiteral("sans-serif"));
    generic.setStyleHint(QFont::SansSerif);
    QString resolved = QFontInfo(generic).family();
    if (coversLatinAndCyrillic(resolved))
        return resolved;

    QStringList candidates;
    for (const QString &family : QFontDatabase::families(QFontDatabase::Cyrillic)) {
        if (coversLatinAndCyrillic(family) && !QFontDatabase::isPrivateFamily(family))
            candidates << family;
    }
    const auto rank = [](const QString &family) {
        return std::make_tuple(QFontDatabase::isFixedPitch(family),
                               !family.contains(QLatin1String("Sans")), family);
    };
    const auto best
        = std::min_element(candidates.cbegin(), candidates.cend(),
                           [&](const QString &a, const QString &b) { return rank(a) < rank(b); });
    return best == candidates.cend() ? QString() : *best;
}

namespace {

void insertFormFontFallbacks()
{
    const QString &form = formFamily;
    const QStringList metricCompatible {QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"),
                                        QStringLiteral("Arial")};
    QStringList substitutes = metricCompatible;
    const bool haveMetricCompatible
        = std::any_of(metricCompatible.cbegin(), metricCompatible.cend(),
                      [](const QString &family) { return QFontDatabase::hasFamily(family); });
    if (!haveMetricCompatible) {
        const QString fallback = latinCyrillicFallback();
        if (!fallback.isEmpty())
            substitutes << fallback;
    }
    QFont::removeSubstitutions(form);
    QFont::insertSubstitutions(form, substitutes);
}

} // namespace

void addFormFontFallbacks()
{
    std::call_once(fallbacksAdded, insertFormFontFallbacks);
}

FormFontPreparation::FormFontPreparation()
{
    m_thread.reset(QThread::create([] {
        try {
            addFormFontFallbacks();
            // Resolving the form's font for the letters and digits the form
            // shows leaves the families to fall back on for each writing
            // system in the toolkit's shared cache. The size does not matter
            // for that, and an image as the device keeps the screen out of it.
            QFont font(formFamily);
            font.setPixelSize(11);
            QImage device(1, 1, QImage::Format_ARGB32_Premultiplied);
            QFontMetrics(font, &device).horizontalAdvance(QString::fromUtf8("Form1 График 0.5"));
        } catch (...) {
            // The form sets its fonts up itself, only later.
        }
    }));
    m_thread->start();
}

FormFontPreparation::~FormFontPreparation()
{
    m_thread->wait();
}
