// Writes the fuzzer's seed corpus: small data files made by Save, one per kind of content. With
// --refill it writes instead the one seed larger than the reader's buffer, kept out of the
// checked-in corpus for its size: the fuzzer's runs add it.

#include "store/data.h"
#include "store/stream.h"

#include <QDir>
#include <QFile>

#include <cstdio>
#include <string>

namespace {
bool saveAs(TData& d, const QString& folder, const QString& name) {
    if (!d.Save().ok)
        return false;
    QFile::remove(folder + '/' + name);
    return QFile::rename(TData::FileName, folder + '/' + name);
}
} // namespace

// Notes with the longest bodies the file can hold, so that the buffer's refill falls inside a
// body text; each body differs from the others throughout.
bool saveRefillSeed(const QString& folder) {
    TData big;
    big.AddCategory(TCategory("Work"));
    for (int i = 0; i < int(TReader::BufferSize / 65569) + 2; ++i) {
        std::string body(TWriter::MaxTextBytes, ' ');
        for (std::size_t j = 0; j < body.size(); ++j)
            body[j] = char('a' + (j * 7 + std::size_t(i)) % 26);
        big.AddNote("Note " + std::to_string(i), "Work", uint8_t(i % 2), body);
        big.Notes.back().Date = "1/2/2000";
    }
    return saveAs(big, folder, "beyond-buffer");
}

int main(int argc, char** argv) {
    const bool refill = argc == 3 && std::string(argv[1]) == "--refill";
    if (argc != 2 && !refill) {
        std::fprintf(stderr, "usage: %s [--refill] <corpus folder>\n", argv[0]);
        return 2;
    }
    const QString folder = QDir(QString::fromLocal8Bit(argv[argc - 1])).absolutePath();
    QDir::setCurrent(QDir::tempPath());
    if (refill)
        return saveRefillSeed(folder) ? 0 : 1;
    bool ok = true;

    TData empty;
    ok &= saveAs(empty, folder, "empty");

    TData example;
    example.AddCategory(TCategory("Work"));
    example.AddNote("A", "Work", 0, "");
    example.Notes.back().Date = "1/2/2000";
    ok &= saveAs(example, folder, "one-note");

    TData mixed;
    for (const char* name : {"Work", "Home", "work", "", "Caf\xc3\xa9"})
        mixed.AddCategory(TCategory(name));
    mixed.AddNote("Shopping", "Home", 0, "milk\r\nbread\r\n");
    mixed.AddNote("Zebra", "Work", 1, "closed note");
    mixed.AddNote("apple", "None", 0, "Windows-1252: caf\xe9");
    mixed.AddNote("", "", 0, "");
    mixed.Notes.back().Closed = 7;
    mixed.Notes.push_back(TNote(-3, "negative id", "Work", 0, "body"));
    mixed.Notes.push_back(TNote(2, "repeated id", "Work", 0, "body"));
    ok &= saveAs(mixed, folder, "mixed");

    TData longText;
    longText.AddNote(std::string(300, 'T'), "Work", 0, std::string(65534, 'b'));
    ok &= saveAs(longText, folder, "long-text");

    TData many;
    for (int i = 0; i < 20; ++i)
        many.AddCategory(TCategory("Category " + std::to_string(i)));
    for (int i = 0; i < 200; ++i)
        many.AddNote("Note title " + std::to_string(i), "Category " + std::to_string(i % 20),
                     uint8_t(i % 3 == 0), "Line one\r\nLine two of note " + std::to_string(i));
    ok &= saveAs(many, folder, "many");

    return ok ? 0 : 1;
}
