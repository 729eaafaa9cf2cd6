// SPDX-FileCopyrightText: 2026 The function-plots developers
// SPDX-License-Identifier: MIT

#include "window/FormFont.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QStringList>

#include <algorithm>
#include <tuple>

namespace {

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

void addFormFontFallbacks()
{
    const QString form = QStringLiteral("MS Sans Serif");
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
