#include "report/text_measure.h"

#include <QFontMetricsF>
#include <QImage>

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

namespace {

// How many leading characters of `word` fit in `width` (at least one, and
// never half of a surrogate pair).
qsizetype FittingPrefix(const QFontMetricsF& metrics, const QString& word, double width) {
    qsizetype low = 1, high = word.size();
    while (low < high) {
        const qsizetype mid = (low + high + 1) / 2;
        if (metrics.horizontalAdvance(word.left(mid)) <= width)
            low = mid;
        else
            high = mid - 1;
    }
    if (low < word.size() && word.at(low - 1).isHighSurrogate()) low = low > 1 ? low - 1 : low + 1;
    return low;
}

// Greedy filling of one paragraph: lines break between words. A word wider
// than the line is cut only when it is wider than the whole box: one that
// fits the box stands on a line of its own over the inner gaps.
QStringList WrapParagraph(const QString& para, const QFontMetricsF& metrics, double lineWidth,
                          double boxWidth) {
    QStringList lines;
    QString current;
    for (const QString& word : para.split(' ', Qt::SkipEmptyParts)) {
        const QString candidate = current.isEmpty() ? word : current + ' ' + word;
        if (metrics.horizontalAdvance(candidate) <= lineWidth) {
            current = candidate;
            continue;
        }
        if (!current.isEmpty()) lines << current;
        current.clear();
        const double wordWidth = metrics.horizontalAdvance(word);
        if (wordWidth <= lineWidth) {
            current = word;
        } else if (wordWidth <= boxWidth) {
            lines << word;
        } else {
            QString rest = word;
            while (metrics.horizontalAdvance(rest) > lineWidth) {
                const qsizetype n = FittingPrefix(metrics, rest, lineWidth);
                lines << rest.left(n);
                rest = rest.mid(n);
            }
            current = rest;
        }
    }
    if (!current.isEmpty() || lines.isEmpty()) lines << current;
    return lines;
}

} // namespace

QStringList BreakLines(const QString& text, const FontSpec& font, double width, bool wordWrap) {
    QString normalized = text;
    normalized.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    normalized.replace('\r', '\n');
    const QStringList paragraphs = normalized.split('\n');
    if (!wordWrap) return paragraphs;

    const QFontMetricsF& metrics = UnitMetrics(font);
    const double lineWidth = std::max(1.0, width - 2 * kTextGapX);
    QStringList lines;
    for (const QString& para : paragraphs) {
        // Most cells fit on one line and need no line breaking.
        if (para.isEmpty() || metrics.horizontalAdvance(para) <= lineWidth) {
            lines << para;
            continue;
        }
        lines << WrapParagraph(para, metrics, lineWidth, width);
    }
    return lines;
}

} // namespace quorvel::report
