// HTML: one fixed-size block per page with every text placed where the
// layout put it, its font and alignment. Frame sides are lines of their own,
// centred on the box's edge as the printed page draws them, so that the
// shared edge of two touching boxes is one line and a thick outline stays
// thicker than the inner lines. A printed page break follows every page but
// the last. UTF-8.

#include "report/report_export.h"
#include "report/text_measure.h"

#include <QSaveFile>

namespace quorvel::report {

namespace {

QString Px(double v) {
    return QString::number(v, 'f', 1) + QLatin1String("px");
}

// The frame's sides as filled strips centred on the box's edges.
QString FrameLines(const QRectF& r, const Frame& f) {
    QString html;
    auto line = [&](double w, double left, double top, double width, double height) {
        if (w <= 0) return;
        html +=
            QStringLiteral("<div class=\"l\" style=\"left:%1;top:%2;width:%3;height:%4;\"></div>")
                .arg(Px(left), Px(top), Px(width), Px(height));
    };
    line(f.Left, r.left() - f.Left / 2, r.top() - f.Left / 2, f.Left, r.height() + f.Left);
    line(f.Right, r.right() - f.Right / 2, r.top() - f.Right / 2, f.Right, r.height() + f.Right);
    line(f.Top, r.left() - f.Top / 2, r.top() - f.Top / 2, r.width() + f.Top, f.Top);
    line(f.Bottom, r.left() - f.Bottom / 2, r.bottom() - f.Bottom / 2, r.width() + f.Bottom,
         f.Bottom);
    return html;
}

QString TextCss(const PreparedText& t) {
    const QRectF& r = t.Rect;
    QString css = QStringLiteral("left:%1;top:%2;width:%3;height:%4;")
                      .arg(Px(r.left()), Px(r.top()), Px(r.width()), Px(r.height()));
    css += QStringLiteral("font-family:'%1',sans-serif;font-size:%2pt;")
               .arg(ResolveFamily(t.Font.Family))
               .arg(t.Font.PointSize);
    if (t.Font.Bold) css += QLatin1String("font-weight:bold;");
    if (t.Horizontal == HAlign::Center)
        css += QLatin1String("text-align:center;");
    else if (t.Horizontal == HAlign::Right)
        css += QLatin1String("text-align:right;");
    if (t.Vertical == VAlign::Center)
        css += QLatin1String("justify-content:center;");
    else if (t.Vertical == VAlign::Bottom)
        css += QLatin1String("justify-content:flex-end;");
    return css;
}

} // namespace

QByteArray HtmlDocument(const PreparedReport& report) {
    const int total = report.TotalPages();
    QString html;
    html += QLatin1String("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>");
    html += report.Name.toHtmlEscaped();
    html += QLatin1String(
        "</title>\n<style>\n"
        "body{background:#888;margin:0;padding:8px;}\n"
        ".page{position:relative;background:#fff;margin:0 auto 8px auto;overflow:hidden;}\n"
        ".t{position:absolute;box-sizing:border-box;display:flex;flex-direction:column;"
        "overflow:hidden;padding:1px 2px;line-height:normal;color:#000;}\n"
        ".l{position:absolute;background:#000;}\n"
        ".page{break-after:page;}\n"
        ".page:last-of-type{break-after:auto;}\n"
        "@media print{body{background:none;padding:0;}.page{margin:0;}}\n"
        "</style>\n</head>\n<body>\n");
    for (int i = 0; i < total; ++i) {
        const PreparedPage& page = report.Pages[i];
        html += QStringLiteral("<div class=\"page\" id=\"page%1\" style=\"width:%2;height:%3;\">\n")
                    .arg(i + 1)
                    .arg(Px(page.SizeUnits.width()), Px(page.SizeUnits.height()));
        for (const PreparedText& t : page.Texts) {
            html += QStringLiteral("<div class=\"t\" style=\"%1\">").arg(TextCss(t));
            const QStringList lines = t.DisplayLines(total);
            for (const QString& line : lines)
                html += QLatin1String("<div>") +
                        (line.isEmpty() ? QStringLiteral("&nbsp;") : line.toHtmlEscaped()) +
                        QLatin1String("</div>");
            html += QLatin1String("</div>\n");
            if (t.Border.Any()) html += FrameLines(t.Rect, t.Border) + '\n';
        }
        html += QLatin1String("</div>\n");
    }
    html += QLatin1String("</body>\n</html>\n");
    return html.toUtf8();
}

bool WriteHtml(const PreparedReport& report, const QString& path, QString* error) {
    const QByteArray bytes = HtmlDocument(report);
    QSaveFile file(path);
    const bool ok =
        file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
    if (!ok && error) *error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
    return ok;
}

} // namespace quorvel::report
