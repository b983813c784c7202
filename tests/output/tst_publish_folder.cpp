// Publishing over a writable page in a folder that takes no new file: the page is rewritten
// where it stands instead of failing. Run as an unprivileged user, for whom folder permissions
// hold.
#include "output/listednotes.h"
#include "output/publish.h"
#include "store/data.h"
#include "store/storetest.h"

#include <QtTest>

class TestPublishFolder : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void pageInReadOnlyFolder() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString page = dir.filePath("notes.htm");
        QVERIFY(support::writeAll(page, "old page"));
        const std::string owned = giveAway(page, 0644);
        QVERIFY2(owned.empty(), owned.c_str());
        QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0555) == 0);

        const QString failure = inChild([&]() -> std::string {
            const std::string dropped = dropPrivileges();
            CHILD_CHECK(dropped.empty());
            TData store;
            struct : TListedNotes {
                std::size_t count() const override { return 0; }
                const TNote* note(std::size_t) const override { return nullptr; }
            } none;
            const TPublishResult r = PublishPage(none, page.toStdString());
            if (!r.ok)
                return "publishing failed: " + r.error;
            return {};
        });
        QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0700) == 0);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QVERIFY(support::readAll(page).startsWith("<"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"notes.htm"});
    }
};

QTEST_MAIN(TestPublishFolder)
#include "tst_publish_folder.moc"
