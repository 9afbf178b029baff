#include "report/text_measure.h"

#include <QFontMetricsF>
#include <QImage>
#include <QTextLayout>

#include <cmath>
#include <map>
#include <tuple>

namespace quorvel::report {

QString ResolveFamily(const QString& family) {
    if (family.compare(QLatin1String("Arial"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Liberation Sans");
    return family;
}

QFont FontForDevice(const FontSpec& spec, double deviceDpi) {
    QFont f(ResolveFamily(spec.Family));
    // The painter scales units to device pixels, so the font is sized in
    // units: pt * 96/72 units tall, which a device of deviceDpi reads as
    // pt * 96 / deviceDpi points.
    f.setPointSizeF(spec.PointSize * kUnitsPerInch / deviceDpi);
    f.setBold(spec.Bold);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(false);
    return f;
}

namespace {

// Measures at 96 dpi, where one device pixel is one report unit.
const QPaintDevice& UnitDevice() {
    static QImage device = [] {
        QImage img(1, 1, QImage::Format_ARGB32);
        img.setDotsPerMeterX(3780);
        img.setDotsPerMeterY(3780);
        return img;
    }();
    return device;
}

QFont UnitFont(const FontSpec& spec) {
    return FontForDevice(spec, UnitDevice().logicalDpiY());
}

// Metrics of the fonts in use, kept because a report asks for the same few
// fonts thousands of times. Layout runs on one thread at a time.
const QFontMetricsF& UnitMetrics(const FontSpec& spec) {
    static std::map<std::tuple<QString, double, bool>, QFontMetricsF> cache;
    const auto key = std::make_tuple(spec.Family, spec.PointSize, spec.Bold);
    auto it = cache.find(key);
    if (it == cache.end())
        it = cache.emplace(key, QFontMetricsF(UnitFont(spec), &UnitDevice())).first;
    return it->second;
}

} // namespace

double LineHeight(const FontSpec& font) {
    return UnitMetrics(font).height();
}

double TextHeight(const FontSpec& font, int lineCount) {
    return std::ceil(std::max(1, lineCount) * LineHeight(font) + 2 * kTextGapY);
}

QStringList BreakLines(const QString& text, const FontSpec& font, double width, bool wordWrap) {
    QString normalized = text;
    normalized.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    normalized.replace('\r', '\n');
    const QStringList paragraphs = normalized.split('\n');
    if (!wordWrap) return paragraphs;

    const QFont qfont = UnitFont(font);
    const double lineWidth = std::max(1.0, width - 2 * kTextGapX);
    QStringList lines;
    for (const QString& para : paragraphs) {
        // Most cells fit on one line and need no line breaking.
        if (para.isEmpty() || UnitMetrics(font).horizontalAdvance(para) <= lineWidth) {
            lines << para;
            continue;
        }
        QTextLayout layout(para, qfont, const_cast<QPaintDevice*>(&UnitDevice()));
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(lineWidth);
            lines << para.mid(line.textStart(), line.textLength()).trimmed();
        }
        layout.endLayout();
    }
    return lines;
}

} // namespace quorvel::report
