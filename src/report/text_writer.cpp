// Plain text: each printed row of a page becomes one or more text lines.
// Texts that share a row with others are table cells; the cells that start
// at the same left edge form a column as wide as its longest line, so the
// columns line up over the whole document. A row holding one text is centred
// or right-aligned over the table's width as the text is. Frames are left
// out, except that an empty text with only a bottom line (a signature line)
// prints as underscores.

#include "report/report_export.h"

#include <QSaveFile>

#include <map>

namespace quorvel::report {

namespace {

constexpr int kColumnGap = 2;

bool IsSignatureLine(const PreparedText& t) {
    return t.Border.Bottom > 0 && t.Border.Left <= 0 && t.Border.Top <= 0 && t.Border.Right <= 0 &&
           t.Lines.join(QString()).trimmed().isEmpty();
}

QString Aligned(const QString& text, int width, HAlign align) {
    const int pad = std::max(0, width - static_cast<int>(text.size()));
    switch (align) {
    case HAlign::Center:
        return QString(pad / 2, ' ') + text + QString(pad - pad / 2, ' ');
    case HAlign::Right:
        return QString(pad, ' ') + text;
    case HAlign::Left:
        break;
    }
    return text + QString(pad, ' ');
}

QString RightTrimmed(const QString& s) {
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1).isSpace())
        --n;
    return s.left(n);
}

using Row = std::vector<const PreparedText*>;

// Rows of a page by their top edge, top to bottom, each left to right.
std::vector<Row> PageRows(const PreparedPage& page) {
    std::map<long, Row> byTop;
    for (const PreparedText& t : page.Texts)
        byTop[qRound(t.Rect.top())].push_back(&t);
    std::vector<Row> rows;
    for (auto& [top, row] : byTop) {
        std::stable_sort(row.begin(), row.end(), [](const PreparedText* a, const PreparedText* b) {
            return a->Rect.left() < b->Rect.left();
        });
        rows.push_back(std::move(row));
    }
    return rows;
}

} // namespace

QString PlainText(const PreparedReport& report) {
    const int total = report.TotalPages();
    std::vector<std::vector<Row>> pages;
    for (const PreparedPage& page : report.Pages)
        pages.push_back(PageRows(page));

    // Columns: the left edges of the cells of every row with several texts.
    std::map<long, int> columnWidth;
    for (const auto& rows : pages)
        for (const Row& row : rows) {
            if (row.size() < 2) continue;
            for (const PreparedText* t : row) {
                int& w = columnWidth[qRound(t->Rect.left())];
                w = std::max(w, 1);
                if (IsSignatureLine(*t)) w = std::max(w, qRound(t->Rect.width() / 8));
                for (const QString& line : t->DisplayLines(total))
                    w = std::max(w, static_cast<int>(line.size()));
            }
        }
    std::map<long, int> columnStart;
    int tableWidth = 0;
    for (const auto& [left, width] : columnWidth) {
        if (tableWidth > 0) tableWidth += kColumnGap;
        columnStart[left] = tableWidth;
        tableWidth += width;
    }

    QString out;
    for (size_t p = 0; p < pages.size(); ++p) {
        if (p > 0) out += '\n';
        for (const Row& row : pages[p]) {
            if (row.size() == 1) {
                const PreparedText& t = *row.front();
                for (const QString& line : t.DisplayLines(total)) {
                    if (line.trimmed().isEmpty()) continue;
                    out += RightTrimmed(Aligned(line, tableWidth, t.Horizontal)) + '\n';
                }
                continue;
            }
            qsizetype lineCount = 0;
            for (const PreparedText* t : row)
                lineCount = std::max(lineCount, t->Lines.size());
            for (qsizetype k = 0; k < lineCount; ++k) {
                QString line(tableWidth, ' ');
                for (const PreparedText* t : row) {
                    const long left = qRound(t->Rect.left());
                    const int width = columnWidth[left];
                    QString cell;
                    if (IsSignatureLine(*t))
                        cell = k == lineCount - 1 ? QString(width, '_') : QString();
                    else {
                        const QStringList lines = t->DisplayLines(total);
                        // Cells are centred vertically as the page shows them.
                        const qsizetype first =
                            t->Vertical == VAlign::Top
                                ? 0
                                : (t->Vertical == VAlign::Center ? (lineCount - lines.size()) / 2
                                                                 : lineCount - lines.size());
                        if (k >= first && k - first < lines.size()) cell = lines[k - first];
                    }
                    line.replace(columnStart[left], width, Aligned(cell, width, t->Horizontal));
                }
                out += RightTrimmed(line) + '\n';
            }
        }
    }
    return out;
}

bool WriteText(const PreparedReport& report, const QString& path, QString* error) {
    const QByteArray bytes = PlainText(report).toUtf8();
    QSaveFile file(path);
    const bool ok =
        file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
    if (!ok && error) *error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
    return ok;
}

} // namespace quorvel::report
