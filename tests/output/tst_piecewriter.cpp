#include "output/piecewriter.h"

#include <QBuffer>
#include <QTest>

namespace {
// A device that takes `room` bytes and fails every write after that.
class Full : public QIODevice {
public:
    explicit Full(qint64 room) : m_room(room) { open(WriteOnly); }
    QByteArray written;
    int writes = 0;

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override {
        ++writes;
        if (written.size() + size > m_room)
            return -1;
        written.append(data, size);
        return size;
    }

private:
    qint64 m_room;
};
} // namespace

// Pieces reach the device whole and in order; a failed write stops the rest.
class TestPieceWriter : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void piecesInOrder() {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QByteArray expected;
        {
            TPieceWriter writer(buffer);
            for (int i = 0; i < 200; ++i) {
                // Pieces of changing sizes, so that reused buffers must take each size anew.
                const std::string piece(std::size_t(1 + (i * 7919) % 5000), char('a' + i % 26));
                QVERIFY(writer.write(piece));
                expected.append(piece.data(), qsizetype(piece.size()));
            }
            QVERIFY(writer.finish());
        }
        QCOMPARE(buffer.data(), expected);
    }

    void nothingWritten() {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        TPieceWriter writer(buffer);
        QVERIFY(writer.finish());
        QVERIFY(buffer.data().isEmpty());
    }

    void failedWriteStopsTheRest() {
        Full device(10);
        TPieceWriter writer(device);
        QVERIFY(writer.write("12345"));
        bool accepted = true;
        for (int i = 0; i < 100 && accepted; ++i)
            accepted = writer.write("abcdefgh");
        QVERIFY(!writer.finish());
        QCOMPARE(device.written, QByteArray("12345"));
        QVERIFY(!writer.write("more"));
    }
};

QTEST_MAIN(TestPieceWriter)
#include "tst_piecewriter.moc"
