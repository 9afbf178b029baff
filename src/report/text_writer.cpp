// Plain text: each printed row of a page becomes one or more text lines.
// Texts that share a row with others are table cells. Rows whose cells start
// at the same left edges belong to one table (the result lines under their
// header on every page; a protocol's titles and values; its signatures), and
// each table has a grid of its own: a column as wide as its longest line, so
// a title stands beside its value and a table's columns line up over all its
// pages. A row holding one text is centred or right-aligned over the widest
// table as the text is. Frames are left out, except that an empty text with
// only a bottom line (a signature line) prints as underscores. A form feed
// starts each page after the first.

#include "report/report_export.h"

#include <QSaveFile>

#include <algorithm>
#include <map>
#include <vector>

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

// The left edges of a row's cells: the row's table.
using TableKey = std::vector<long>;

TableKey KeyOf(const Row& row) {
    TableKey key;
    for (const PreparedText* t : row)
        key.push_back(qRound(t->Rect.left()));
    key.erase(std::unique(key.begin(), key.end()), key.end());
    return key;
}

// One table's columns: where each starts in the line and how wide it is.
struct Grid {
    std::map<long, int> Width;
    std::map<long, int> Start;
    int TotalWidth = 0;
};

} // namespace

QString PlainText(const PreparedReport& report) {
    const int total = report.TotalPages();
    std::vector<std::vector<Row>> pages;
    for (const PreparedPage& page : report.Pages)
        pages.push_back(PageRows(page));

    std::map<TableKey, Grid> grids;
    for (const auto& rows : pages)
        for (const Row& row : rows) {
            if (row.size() < 2) continue;
            Grid& grid = grids[KeyOf(row)];
            for (const PreparedText* t : row) {
                int& w = grid.Width[qRound(t->Rect.left())];
                w = std::max(w, 1);
                if (IsSignatureLine(*t)) w = std::max(w, qRound(t->Rect.width() / 8));
                for (const QString& line : t->DisplayLines(total))
                    w = std::max(w, static_cast<int>(line.size()));
            }
        }
    int widest = 0;
    for (auto& [key, grid] : grids) {
        for (const auto& [left, width] : grid.Width) {
            if (grid.TotalWidth > 0) grid.TotalWidth += kColumnGap;
            grid.Start[left] = grid.TotalWidth;
            grid.TotalWidth += width;
        }
        widest = std::max(widest, grid.TotalWidth);
    }

    QString out;
    for (size_t p = 0; p < pages.size(); ++p) {
        if (p > 0) out += '\f';
        for (const Row& row : pages[p]) {
            if (row.size() == 1) {
                const PreparedText& t = *row.front();
                for (const QString& line : t.DisplayLines(total)) {
                    if (line.trimmed().isEmpty()) continue;
                    out += RightTrimmed(Aligned(line, widest, t.Horizontal)) + '\n';
                }
                continue;
            }
            const Grid& grid = grids.at(KeyOf(row));
            qsizetype lineCount = 0;
            for (const PreparedText* t : row)
                lineCount = std::max(lineCount, t->Lines.size());
            for (qsizetype k = 0; k < lineCount; ++k) {
                QString line(grid.TotalWidth, ' ');
                for (const PreparedText* t : row) {
                    const long left = qRound(t->Rect.left());
                    const int width = grid.Width.at(left);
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
                    line.replace(grid.Start.at(left), width, Aligned(cell, width, t->Horizontal));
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
