#include "panel/sent_verdict.h"

#include <cmath>

namespace panel {

QString sent_verdict(const SendNote& note, double seconds)
{
    QString text = note.what + QStringLiteral(": odesláno");
    if (!note.to.isEmpty())
        text += QLatin1Char(' ') + note.to;
    return text + QStringLiteral(" (%1)").arg(duration_text(seconds));
}

QString to_module(std::uint64_t module) { return QStringLiteral("do modulu %1").arg(module); }

QString to_every_module(std::uint64_t modules)
{
    if (modules == 1)
        return QStringLiteral("do jediného modulu");
    return QStringLiteral("do všech %1 modulů").arg(modules);
}

QString duration_text(double seconds)
{
    if (!(seconds >= 0))
        seconds = 0;
    if (seconds < 0.1)
        return QStringLiteral("%1 ms").arg(std::lround(seconds * 1000));
    return QStringLiteral("%1 s").arg(seconds, 0, 'f', 1).replace(QLatin1Char('.'), QLatin1Char(','));
}

}  // namespace panel
