#include "output/publish.h"

#include "output/htmltext.h"
#include "output/listednotes.h"
#include "output/piecewriter.h"
#include "platform/progress.h"
#include "store/data.h"
#include "store/datetime.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstring>

namespace {

// Escaped where it is written.
struct Text {
    std::string_view value;
};

// The page, a line at a time, handed to the sink in pieces of about PieceSize, so that a list
// of a million notes never needs the whole page in memory. Written into one buffer that is
// made once, with room past PieceSize for the line that crosses it.
class Page {
public:
    static constexpr std::size_t PieceSize = std::size_t(4) << 20;

    explicit Page(const std::function<bool(std::string_view)>& sink)
        : m_sink(sink), m_buffer(PieceSize + (PieceSize >> 2), '\0') {}

    // Appends the parts and a line end; false once the sink has refused a piece.
    template <typename... Parts> bool line(const Parts&... parts) {
        put(parts..., std::string_view("\r\n"));
        return next();
    }
    // Appends the parts, which end in a line end.
    template <typename... Parts> void put(const Parts&... parts) { (add(parts), ...); }
    // Hands a piece on once one is full; false once the sink has refused a piece.
    bool next() { return m_size < PieceSize ? m_ok : flush(); }

    bool flush() {
        if (m_ok && m_size > 0)
            m_ok = m_sink(std::string_view(m_buffer.data(), m_size));
        m_size = 0;
        return m_ok;
    }

private:
    char* room(std::size_t bytes) {
        if (m_buffer.size() - m_size < bytes)
            m_buffer.resize(m_size + bytes + (PieceSize >> 2));
        return m_buffer.data() + m_size;
    }
    void add(std::string_view markup) {
        std::memcpy(room(markup.size()), markup.data(), markup.size());
        m_size += markup.size();
    }
    void add(Text text) {
        char* at = room(HtmlTextRoom(text.value.size()));
        m_size += std::size_t(WriteHtmlText(at, text.value) - at);
    }
    void add(int n) {
        char* at = room(16);
        m_size += std::size_t(std::to_chars(at, at + 16, n).ptr - at);
    }

    const std::function<bool(std::string_view)>& m_sink;
    std::string m_buffer;
    std::size_t m_size = 0;
    bool m_ok = true;
};

// Listed in another order than they were made, the notes lie scattered through memory: the
// writing asks early for the note some rows ahead, and for its texts once it is near.
constexpr std::size_t Ahead = 8;

void prefetchAhead(const TListedNotes& notes, std::size_t row, bool body) {
    if (row + 2 * Ahead < notes.count())
        if (const TNote* later = notes.note(row + 2 * Ahead)) {
            __builtin_prefetch(later);
            __builtin_prefetch(reinterpret_cast<const char*>(later) + 64);
            __builtin_prefetch(reinterpret_cast<const char*>(later) + 128);
        }
    if (row + Ahead >= notes.count())
        return;
    const TNote* note = notes.note(row + Ahead);
    if (!note)
        return;
    __builtin_prefetch(note->Title.data());
    if (body)
        for (std::size_t at = 0; at < note->Body.size() && at < 512; at += 64)
            __builtin_prefetch(note->Body.data() + at);
}

constexpr std::string_view SummaryHeadings =
    "<td bgcolor='#0000FF'><font color='#FFFFFF'><strong>Status</strong></td>"
    "<td bgcolor='#0000FF'><font color='#FFFFFF'><strong>Title</strong></td>"
    "<td bgcolor='#0000FF'><font color='#FFFFFF'><strong>Category</strong></td>"
    "<td bgcolor='#0000FF'><font color='#FFFFFF'><strong>Date</strong></td>";

constexpr std::string_view DetailHeadings =
    "<td width='10%' bgcolor='#0000FF'><font color='#FFFFFF'><strong>Status</strong></td>"
    "<td width='50%' bgcolor='#0000FF'><font color='#FFFFFF'><strong>Title</strong></td>"
    "<td width='20%' bgcolor='#0000FF'><font color='#FFFFFF'><strong>Category</strong></td>"
    "<td width='20%' bgcolor='#0000FF'><font color='#FFFFFF'><strong>Date</strong></td>";

} // namespace

bool WritePage(const TListedNotes& notes, const std::string& fileName, const std::string& dateTime,
               const std::function<bool(std::string_view)>& sink, const TPageProgress& progress) {
    const std::size_t count = notes.count();
    const int total = int(std::min<std::size_t>(count, INT_MAX / 2)) * 2;
    // Asked every so many notes, so that the question costs nothing beside the writing.
    const auto goOn = [&](std::size_t done) {
        return !progress || (done & 255) != 0 ||
               progress(int(std::min<std::size_t>(done, INT_MAX / 2)), total);
    };
    const std::string link = PercentEncoded(fileName);
    Page page(sink);

    page.line("<html>");
    page.line("<meta charset='utf-8'>");
    page.line("<h1>" QUILLBOX_NAME " " QUILLBOX_VERSION " - ", Text{dateTime}, "</h1>");
    page.line("<h2>Summary</h2>");
    page.line("<table border='1' width='100%'>");
    page.line("<tr>");
    page.line(SummaryHeadings);
    if (!page.line("</tr>"))
        return false;
    // A note's rows are its texts between the same markup every time, the markup of each stretch
    // put together once.
    const auto row = [&link](std::string_view status) {
        return "<tr>\r\n<td width='10%'>" + std::string(status) +
               "</td>\r\n<td width='50%'><a href='" + link + "#NOTE";
    };
    const std::string summaryRow[] = {row(TNote::StatusWord(false)), row(TNote::StatusWord(true))};
    const auto detail = [](std::string_view status) {
        return "'></a>\r\n<table border='1' width='100%'>\r\n<tr>\r\n" +
               std::string(DetailHeadings) + "\r\n</tr>\r\n<tr>\r\n<td width='10%'>" +
               std::string(status) + "</td>\r\n<td width='50%'>";
    };
    const std::string detailHead[] = {detail(TNote::StatusWord(false)),
                                      detail(TNote::StatusWord(true))};

    int n = 1;
    for (std::size_t at = 0; at < count; ++at) {
        prefetchAhead(notes, at, false);
        const TNote* note = notes.note(at);
        if (!goOn(at))
            return false;
        if (!note)
            continue;
        page.put(summaryRow[note->IsClosed()], n++, "'>", Text{note->Title},
                 "</a></td>\r\n<td width='20%'>", Text{note->Category}, "</td>\r\n<td width='20%'>",
                 Text{note->Date}, "</td>\r\n</tr>\r\n");
        if (!page.next())
            return false;
    }
    page.line("</table>");
    page.line("<h2>Detail</h2>");

    n = 1;
    for (std::size_t at = 0; at < count; ++at) {
        prefetchAhead(notes, at, true);
        const TNote* note = notes.note(at);
        if (!goOn(count + at))
            return false;
        if (!note)
            continue;
        page.put("<a name='NOTE", n++, detailHead[note->IsClosed()], Text{note->Title},
                 "</td>\r\n<td width='20%'>", Text{note->Category}, "</td>\r\n<td width='20%'>",
                 Text{note->Date}, "</td>\r\n</tr>\r\n<tr>\r\n<td colspan='4'>", Text{note->Body},
                 "</td>\r\n</table>\r\n<hr>\r\n");
        if (!page.next())
            return false;
    }
    page.line("</html>");
    return page.flush();
}

std::string PageText(const TListedNotes& notes, const std::string& fileName,
                     const std::string& dateTime) {
    std::string all;
    WritePage(notes, fileName, dateTime, [&all](std::string_view piece) {
        all.append(piece);
        return true;
    });
    return all;
}

TPublishResult PublishPage(const TListedNotes& notes, const std::string& path) {
    const QString filePath = QString::fromStdString(path);
    const QFileInfo info(filePath);
    // A page written beside its place can be given up; one rewritten where it stands (a
    // writable page in a folder that takes no new file) must be written to the end.
    const bool beside = !filePath.isEmpty() && QFileInfo(info.absolutePath()).isWritable();
    const int count = int(std::min<std::size_t>(notes.count(), INT_MAX / 2));
    TProgress progress(
        QStringLiteral("Publish Notes"), count * 2,
        [count](int done) {
            return QStringLiteral("Publishing the notes: %L1 of %L2")
                .arg(std::min((done + 1) / 2, count))
                .arg(count);
        },
        beside);

    if (filePath.isEmpty())
        return {false, path, "No file name was given."};
    TPublishResult result{
        true, QDir::toNativeSeparators(info.absoluteFilePath()).toStdString(), {}};

    // Replacing the data file with a page would lose every note at the next start.
    const QString dataFile = QFileInfo(QString::fromLatin1(TData::FileName)).canonicalFilePath();
    if (!dataFile.isEmpty() && info.canonicalFilePath() == dataFile)
        return {false, result.path, "This is the file that holds your notes."};

    QSaveFile file(filePath);
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly))
        return {false, result.path, file.errorString().toStdString()};

    TPieceWriter writer(file);
    bool cancelled = false;
    const bool built = WritePage(
        notes, info.fileName().toStdString(), CurrentDateTimeText(),
        [&writer](std::string_view piece) { return writer.write(piece); },
        [&](int done, int) { return !(cancelled = !progress.update(done)); });
    if (!built)
        writer.abandon();
    // The page's last pieces and its sync take a while: the windows stay painted meanwhile.
    const bool written =
        writer.finish([&] { cancelled = !progress.update(count * 2) || cancelled; });
    if (!written || !built || cancelled) {
        result = {false, result.path, file.errorString().toStdString(), cancelled};
        file.cancelWriting();
    } else if (!file.commit()) {
        result = {false, result.path, file.errorString().toStdString()};
    }
    return result;
}
