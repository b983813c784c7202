/*
 * Checks two helpers against tables of inputs and expected bytes. WriteHtmlText writes a text as
 * escaped page content into a buffer sized by HtmlTextRoom and returns where it stopped;
 * PercentEncoded turns a file name into a link target.
 */
#include "output/htmltext.h"

#include <QTest>

// Texts as page content, and file names as link targets.
class TestHtmlText : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void escaped_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("html");
        QTest::newRow("empty") << QByteArray() << QByteArray();
        QTest::newRow("plain") << QByteArray("Plain text") << QByteArray("Plain text");
        QTest::newRow("every markup character")
            << QByteArray("a&b<c>d\"e'f") << QByteArray("a&amp;b&lt;c&gt;d&quot;e&#39;f");
        QTest::newRow("markup at both ends") << QByteArray("<x>") << QByteArray("&lt;x&gt;");
        // Each LF becomes CR LF, even one that already follows a CR: "one\r\ntwo" gives
        // "one\r\r\ntwo".
        QTest::newRow("line feeds become CR LF")
            << QByteArray("one\r\ntwo\nthree") << QByteArray("one\r\r\ntwo\r\nthree");
        QTest::newRow("UTF-8 kept")
            << QByteArray("Cr\xC3\xA8me \xE2\x82\xAC & \xF0\x9F\x98\x80")
            << QByteArray("Cr\xC3\xA8me \xE2\x82\xAC &amp; \xF0\x9F\x98\x80");
        QTest::newRow("Windows-1252 as UTF-8")
            << QByteArray("Cr\xE8me \x80 <\x93q\x94>")
            << QByteArray("Cr\xC3\xA8me \xE2\x82\xAC &lt;\xE2\x80\x9Cq\xE2\x80\x9D&gt;");
        QTest::newRow("cut UTF-8 sequence") << QByteArray("ab\xC3") << QByteArray("ab\xC3\x83");
        QTest::newRow("overlong form") << QByteArray("\xC0\xAF") << QByteArray("\xC3\x80\xC2\xAF");
        QTest::newRow("surrogate")
            << QByteArray("\xED\xA0\x80") << QByteArray("\xC3\xAD\xC2\xA0\xE2\x82\xAC");
        // The explicit length 3 keeps the NUL inside the text, and it passes through unchanged.
        QTest::newRow("nul kept") << QByteArray("a\0b", 3) << QByteArray("a\0b", 3);
    }
    // Bytes after the returned end are never compared, so spare room is allowed; an empty text
    // must leave just "kept:".
    void escaped() {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, html);
        // Written behind what is there, within the room it may take.
        QByteArray out =
            "kept:" + QByteArray(qsizetype(HtmlTextRoom(std::size_t(text.size()))), '?');
        // The explicit size keeps a NUL from cutting the text short.
        char* end = WriteHtmlText(out.data() + 5,
                                  std::string_view(text.constData(), std::size_t(text.size())));
        QVERIFY(end <= out.data() + out.size());
        QCOMPARE(out.left(qsizetype(end - out.data())), "kept:" + html);
    }

    void percentEncoded_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("encoded");
        QTest::newRow("unreserved kept") << "Notes-1_2.~x.htm" << QByteArray("Notes-1_2.~x.htm");
        // A blank becomes %20, not "+".
        QTest::newRow("blank and hash") << "my notes#1.htm" << QByteArray("my%20notes%231.htm");
        QTest::newRow("reserved characters")
            << "a&b'c(d)e+f,g;h=i!j*k$l@m:n%o?.htm"
            << QByteArray("a%26b%27c%28d%29e%2Bf%2Cg%3Bh%3Di%21j%2Ak%24l%40m%3An%25o%3F.htm");
        QTest::newRow("UTF-8 bytes")
            << QStringLiteral(u"café €.htm") << QByteArray("caf%C3%A9%20%E2%82%AC.htm");
    }
    void percentEncoded() {
        QFETCH(QString, name);
        // toStdString gives UTF-8, so each byte of a non-ASCII character is encoded on its own in
        // capital hex: é becomes %C3%A9.
        QFETCH(QByteArray, encoded);
        QCOMPARE(QByteArray::fromStdString(PercentEncoded(name.toStdString())), encoded);
    }
};

QTEST_MAIN(TestHtmlText)
#include "tst_htmltext.moc"
