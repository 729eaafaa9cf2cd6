#pragma once

#include <QString>

class TChart;

/// What assistive technology is told about a chart panel: its caption and how
/// many points it shows, e.g. "sin(x): 45 points".
QString chartDescription(const QString &caption, int points);

/// Gives \a chart the text of its caption label (its first child QLabel) as
/// accessible name and chartDescription() of its series as description.
void describeChart(TChart &chart);
