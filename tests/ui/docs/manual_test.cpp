// The shipped manuals as the help window shows them: each page opened in a
// QTextBrowser, every link and picture resolved, its stylesheet applied.

#include "qstring_printer.h"
#include <QColor>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QSet>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextFragment>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// The order matters: the second test reads index 0 as the English page and index 1 as the Russian
// one when it pairs picture names.
constexpr const char* kLanguages[] = {"en", "ru"};
// Wider pictures would make the help window scroll sideways.
constexpr double kMaxImageWidth = 700;

// The path is fixed at compile time from the QUORVEL_SOURCE_DIR macro, so the tests read the
// manual folder of the source tree.
QString ManualFolder() {
    return QStringLiteral(QUORVEL_SOURCE_DIR "/docs/manual");
}

// Each language has its own folder with one index.html. The tests compare browser.source() with
// this URL to tell whether setSource reached the page.
QUrl PageUrl(const QString& language) {
    return QUrl::fromLocalFile(ManualFolder() + "/" + language + "/index.html");
}

// What a page's rich text holds once Qt has read it.
struct PageParts {
    QSet<QString> anchorNames;
    QStringList hrefs;
    QList<QTextImageFormat> images;
    QColor headingColour; // of the first level-1 heading
};

// Walks every fragment of every block once. Anchor names go into a set. Hrefs keep the order in
// which they are first seen and drop repeats, so each link target is checked only once. The
// heading colour is taken from the first fragment of the first level-1 heading and is not
// overwritten afterwards.
PageParts Parts(const QTextDocument& document) {
    PageParts parts;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (format.isAnchor()) {
                for (const QString& name : format.anchorNames())
                    parts.anchorNames.insert(name);
                // Anchors that carry only a name have an empty href; they are jump targets, not
                // links, so they are not collected as links.
                if (!format.anchorHref().isEmpty() && !parts.hrefs.contains(format.anchorHref()))
                    parts.hrefs << format.anchorHref();
            }
            // Pictures are kept in document order, repeats included, so the second test can pair
            // the two languages by position.
            if (format.isImageFormat()) parts.images << format.toImageFormat();
            if (block.blockFormat().headingLevel() == 1 && !parts.headingColour.isValid())
                parts.headingColour = format.foreground().color();
        }
    }
    return parts;
}

// loadResource may hand back a decoded QImage or the file's raw bytes. The type id must be QImage
// itself before it is taken as an image; otherwise the bytes are decoded. A null image results
// when neither works.
QImage LoadedImage(QTextBrowser& browser, const QString& name) {
    const QVariant data = browser.loadResource(QTextDocument::ImageResource, QUrl(name));
    if (data.canConvert<QImage>() && data.typeId() == QMetaType::QImage)
        return data.value<QImage>();
    return QImage::fromData(data.toByteArray());
}

TEST(Manual, EveryLinkAndPictureResolvesInTheHelpWindow) {
    for (const char* language : kLanguages) {
        SCOPED_TRACE(language);
        QTextBrowser browser;
        browser.setSource(PageUrl(language));
        // Stops this language when the page did not load at the URL asked for, since every later
        // check reads its document.
        ASSERT_EQ(browser.source(), PageUrl(language));
        const PageParts parts = Parts(*browser.document());
        ASSERT_FALSE(parts.hrefs.isEmpty());
        ASSERT_FALSE(parts.images.isEmpty());

        // The stylesheet link is followed: headings take its colour.
        EXPECT_EQ(parts.headingColour.name().toStdString(), "#1d3f73");

        for (const QString& href : parts.hrefs) {
            SCOPED_TRACE(href.toStdString());
            // Hrefs are relative to the page; resolving them against its source gives the file URL
            // that is checked.
            const QUrl target = browser.source().resolved(QUrl(href));
            ASSERT_TRUE(target.isLocalFile()) << "the manual links only to itself";
            ASSERT_TRUE(QFileInfo::exists(target.toLocalFile()));
            // A link into the same page is checked against the collected anchor names instead of
            // being opened again.
            if (target.adjusted(QUrl::RemoveFragment) == browser.source()) {
                // The help window scrolls to "<a name>", not to an id.
                EXPECT_TRUE(parts.anchorNames.contains(target.fragment()));
                continue;
            }
            // A separate browser opens other pages, so the first browser's source stays the base
            // for the remaining hrefs and pictures.
            QTextBrowser other;
            other.setSource(target);
            EXPECT_EQ(other.source(), target);
            EXPECT_FALSE(other.document()->isEmpty());
        }

        for (const QTextImageFormat& image : parts.images) {
            SCOPED_TRACE(image.name().toStdString());
            const QImage loaded = LoadedImage(browser, image.name());
            ASSERT_FALSE(loaded.isNull());
            EXPECT_GT(image.width(), 0) << "every picture carries its width";
            EXPECT_LE(image.width(), kMaxImageWidth);
            // image.width() is the width written in the page; loaded.width() is the picture's own
            // pixel width.
            EXPECT_LE(image.width(), loaded.width()) << "shown no larger than it was taken";
        }
    }
}

TEST(Manual, BothLanguagesHaveTheSameSectionsAndPicturesAndTheContentsNamesEachSection) {
    PageParts parts[2];
    for (int i = 0; i < 2; ++i) {
        QTextBrowser browser;
        browser.setSource(PageUrl(kLanguages[i]));
        parts[i] = Parts(*browser.document());
    }
    EXPECT_EQ(parts[0].anchorNames, parts[1].anchorNames);
    ASSERT_EQ(parts[0].images.size(), parts[1].images.size());
    // Pictures are paired by position. A Russian name must equal the English one once "-ru."
    // becomes "-en.", for example "a-ru.png" against "a-en.png".
    for (qsizetype i = 0; i < parts[0].images.size(); ++i) {
        QString russian = parts[1].images[i].name();
        EXPECT_EQ(parts[0].images[i].name(), russian.replace("-ru.", "-en."));
    }
    // Every anchor name must have a "#name" link on the same page, which is how the contents are
    // shown to name each section.
    for (const PageParts& page : parts) {
        for (const QString& name : page.anchorNames)
            EXPECT_TRUE(page.hrefs.contains("#" + name)) << name.toStdString();
    }
}

TEST(Manual, StylesheetUsesOnlyWhatQtRichTextRenders) {
    QFile css(ManualFolder() + "/style.css");
    ASSERT_TRUE(css.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(css.readAll());
    // Comments are stripped first, with a lazy match that may span lines, so words inside them
    // cannot trip the checks below.
    text.remove(QRegularExpression(R"(/\*.*?\*/)", QRegularExpression::DotMatchesEverythingOption));
    // Qt's rich text knows px and pt, not em, rem or percentages, and has no
    // max-width, automatic margins or floating paragraphs.
    EXPECT_FALSE(text.contains(QRegularExpression(R"(\d(em|rem)\b|\d%)"))) << text.toStdString();
    // This is a plain substring search, so "auto" also fails when it is part of a longer word.
    for (const char* unsupported : {"max-width", "auto", "float"})
        EXPECT_FALSE(text.contains(QLatin1String(unsupported))) << unsupported;
}

} // namespace
