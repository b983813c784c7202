// The published page as a real browser renders it: headless Chromium loads the page, runs
// whatever scripts it holds, and dumps the resulting document.
#include "output/publish.h"
#include "platform/stringgrid.h"
#include "store/data.h"
#include "ui/gridnotes.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

namespace {

// initTestCase fails the whole case when nothing is found at this path.
constexpr const char* Chromium = "/usr/bin/chromium";

// If the script in this title ran, it would set the document title and add a mark element; the
// test looks for both effects.
const QString Markup =
    QStringLiteral("<b>x</b> & <script>document.title='pwned';"
                   "document.body.appendChild(document.createElement('mark'))</script>");

} // namespace

class TestPublishBrowser : public QObject {
    Q_OBJECT

    // The document Chromium ends up with after loading the page, or empty on failure.
    static QString renderedDom(const QString& path) {
        // Chromium gets a new profile directory for each run, which is removed when this function
        // returns.
        QTemporaryDir profile;
        QProcess chromium;
        // The DOM is read from standard output, while standard error is kept apart for the failure
        // warning.
        chromium.setProcessChannelMode(QProcess::SeparateChannels);
        // The page is given as a file URL, fully encoded, so the apostrophe and blank in its name
        // reach Chromium intact.
        chromium.start(QString::fromLatin1(Chromium),
                       {"--headless", "--no-sandbox", "--disable-gpu", "--no-first-run",
                        "--disable-background-networking", "--disable-component-update",
                        "--disable-sync", "--user-data-dir=" + profile.path(), "--dump-dom",
                        QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)});
        if (!chromium.waitForStarted(30000)) {
            qWarning() << "chromium did not start:" << chromium.errorString();
            return {};
        }
        // After a timeout the process is killed and waited for, so it has ended before the
        // QProcess object is destroyed.
        if (!chromium.waitForFinished(180000)) {
            chromium.kill();
            chromium.waitForFinished();
            qWarning() << "chromium did not finish within three minutes";
            return {};
        }
        // A failed exit only warns. Whatever was dumped is returned, and the caller's "<html"
        // check decides.
        if (chromium.exitStatus() != QProcess::NormalExit || chromium.exitCode() != 0)
            qWarning() << "chromium failed:" << chromium.readAllStandardError().right(2000);
        return QString::fromUtf8(chromium.readAllStandardOutput());
    }

    // Returns the chosen group of every match in text order, or an empty list when nothing
    // matches.
    static QStringList captures(const QString& text, const QString& pattern, int group = 1) {
        QStringList found;
        auto it = QRegularExpression(pattern).globalMatch(text);
        while (it.hasNext())
            found << it.next().captured(group);
        return found;
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY2(QFile::exists(QString::fromLatin1(Chromium)),
                 "Chromium is missing: scripts/install-deps installs it");
    }

    void renderedPage() {
        TData store;
        auto add = [&store](int32_t id, const QString& title, const QString& category,
                            uint8_t closed, const QString& body) {
            TNote note(id, title.toStdString(), category.toStdString(), closed, body.toStdString());
            note.Date = "12/10/26 14:05:09";
            store.Notes.push_back(note);
        };
        add(21, Markup, "Work", 0, "Line one\r\nLine two");
        add(5, "Καλημέρα κόσμε", "日本語", 0, "こんにちは\r\n世界");
        add(9, "Plain", "Home", 1, "");

        // Rows 1 to 3 list ids 21, 5 and 9 in that order; row 0 is left for the title.
        TStringGrid grid;
        grid.setRowCount(4);
        grid.setCells(4, 1, "21");
        grid.setCells(4, 2, "5");
        grid.setCells(4, 3, "9");

        QTemporaryDir dir;
        // The apostrophe and blank in this name force the links to be encoded, and they must still
        // resolve back to this file.
        const QString path = dir.filePath("Bob's notes.htm");
        const TPublishResult result = PublishPage(TGridNotes(grid, store), path.toStdString());
        QVERIFY2(result.ok, result.error.c_str());

        const QString dom = renderedDom(path);
        QVERIFY2(dom.contains("<html"), "Chromium gave no document");

        // One summary table with a heading row and a row per note, then one table per note.
        QCOMPARE(dom.count("<table"), 4);
        // The summary is everything before the Detail heading: 4 rows are its heading row plus one
        // per note.
        const QString summary = dom.section("<h2>Detail</h2>", 0, 0);
        QCOMPARE(summary.count("<tr>"), 4);

        // Each summary link leads to its own note's anchor in this same file.
        const QStringList anchors = captures(dom, QStringLiteral("<a name=\"([^\"]*)\"></a>"));
        QCOMPARE(anchors, (QStringList{"NOTE1", "NOTE2", "NOTE3"}));
        const QStringList hrefs = captures(summary, QStringLiteral("<a href=\"([^\"]*)\">"));
        QCOMPARE(hrefs.size(), 3);
        const QUrl page = QUrl::fromLocalFile(path);
        // Links and anchors are paired by position. Each link, resolved against the page's URL,
        // must name this same local file and the anchor at its own position.
        for (int i = 0; i < hrefs.size(); ++i) {
            const QUrl target = page.resolved(QUrl(hrefs[i]));
            QCOMPARE(target.toLocalFile(), path);
            QCOMPARE(target.fragment(), anchors[i]);
        }

        // The markup title is text: no element, no script run, shown as typed.
        const QString shownMarkup =
            QString(Markup).replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;");
        QCOMPARE(dom.count(shownMarkup), 2);
        QVERIFY2(!dom.contains("<script", Qt::CaseInsensitive), qPrintable(dom));
        QVERIFY(!dom.contains("<b>"));
        QVERIFY(!dom.contains("<mark"));
        QVERIFY(!dom.contains("pwned</title>"));

        // Greek and Japanese arrive as those characters.
        const QStringList titles =
            captures(summary, QStringLiteral("<a href=\"[^\"]*\">(.*?)</a>"));
        QCOMPARE(titles.value(1), QStringLiteral("Καλημέρα κόσμε"));
        QVERIFY(dom.contains("<td width=\"20%\">日本語</td>"));
        QVERIFY(dom.contains("こんにちは"));
        QVERIFY(dom.contains("世界"));
    }
};

QTEST_MAIN(TestPublishBrowser)
#include "tst_publish_browser.moc"
