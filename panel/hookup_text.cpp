#include "panel/hookup_text.h"

#include <QStringList>

namespace panel {

QString levels_label(const chip::Levels& levels)
{
    QStringList parts{levels.preset == chip::LevelPreset::ttl ? QStringLiteral("TTL") : QStringLiteral("RS-232")};
    if (levels.invert_din)
        parts << QStringLiteral("obrácený DIN");
    if (levels.invert_input)
        parts << QStringLiteral("obrácený vstup");
    return parts.join(QStringLiteral(", "));
}

QString wiring_label(chip::WiringKind kind)
{
    return kind == chip::WiringKind::no_break ? QStringLiteral("bez breaku") : QStringLiteral("standardní");
}

QString input_label(chip::Input input)
{
    const auto name = chip::input_name(input);
    return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}

QString timing_label(const chip::PulseTiming& timing)
{
    if (timing == chip::original_timing)
        return QStringLiteral("jako originál");
    if (timing == chip::fastest_timing)
        return QStringLiteral("co nejrychleji");
    return QStringLiteral("%1/%2 µs").arg(timing.pulse_us).arg(timing.gap_us);
}

QString hookup_summary(const chip::Hookup& hookup)
{
    const chip::Hookup usual;
    QStringList parts;
    if (hookup.levels != usual.levels)
        parts << levels_label(hookup.levels);
    if (chip::kind_of(hookup.wiring) != chip::kind_of(usual.wiring))
        parts << wiring_label(chip::kind_of(hookup.wiring));
    if (hookup.wiring.dout != usual.wiring.dout)
        parts << input_label(hookup.wiring.dout);
    if (hookup.timing != usual.timing)
        parts << timing_label(hookup.timing);
    return parts.join(QStringLiteral(", "));
}

}  // namespace panel
