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

namespace {

// Escaped where it is written.
struct Text {
    std::string_view value;
};

// The page, a line at a time, handed to the sink in pieces of about PieceSize, so that a list
// of a million notes never needs the whole page in memory.
class Page {
public:
    static constexpr std::size_t PieceSize = std::size_t(4) << 20;

    explicit Page(const std::function<bool(std::string_view)>& sink) : m_sink(sink) {
        m_out.reserve(PieceSize + (PieceSize >> 2));
    }

    // Appends the parts and a line end; false once the sink has refused a piece.
    template <typename... Parts> bool line(const Parts&... parts) {
        (add(parts), ...);
        m_out.append("\r\n");
        return m_out.size() < PieceSize ? m_ok : flush();
    }

    bool flush() {
        if (m_ok && !m_out.empty())
            m_ok = m_sink(m_out);
        m_out.clear();
        return m_ok;
    }

private:
    void add(std::string_view markup) { m_out.append(markup); }
    void add(Text text) { AppendHtmlText(m_out, text.value); }
    void add(int n) {
        char digits[16];
        m_out.append(digits, std::to_chars(digits, digits + sizeof digits, n).ptr);
    }

    const std::function<bool(std::string_view)>& m_sink;
    std::string m_out;
    bool m_ok = true;
};

std::string_view statusWord(const TNote& note) {
    return note.IsClosed() ? "Closed" : "Open";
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
    page.line("<h1>Quillbox 1.3 - ", Text{dateTime}, "</h1>");
    page.line("<h2>Summary</h2>");
    page.line("<table border='1' width='100%'>");
    page.line("<tr>");
    page.line(SummaryHeadings);
    if (!page.line("</tr>"))
        return false;
    int n = 1;
    for (std::size_t row = 0; row < count; ++row) {
        const TNote* note = notes.note(row);
        if (!goOn(row))
            return false;
        if (!note)
            continue;
        page.line("<tr>");
        page.line("<td width='10%'>", statusWord(*note), "</td>");
        page.line("<td width='50%'><a href='", link, "#NOTE", n++, "'>", Text{note->Title},
                  "</a></td>");
        page.line("<td width='20%'>", Text{note->Category}, "</td>");
        page.line("<td width='20%'>", Text{note->Date}, "</td>");
        if (!page.line("</tr>"))
            return false;
    }
    page.line("</table>");
    page.line("<h2>Detail</h2>");

    n = 1;
    for (std::size_t row = 0; row < count; ++row) {
        const TNote* note = notes.note(row);
        if (!goOn(count + row))
            return false;
        if (!note)
            continue;
        page.line("<a name='NOTE", n++, "'></a>");
        page.line("<table border='1' width='100%'>");
        page.line("<tr>");
        page.line(DetailHeadings);
        page.line("</tr>");
        page.line("<tr>");
        page.line("<td width='10%'>", statusWord(*note), "</td>");
        page.line("<td width='50%'>", Text{note->Title}, "</td>");
        page.line("<td width='20%'>", Text{note->Category}, "</td>");
        page.line("<td width='20%'>", Text{note->Date}, "</td>");
        page.line("</tr>");
        page.line("<tr>");
        page.line("<td colspan='4'>", Text{note->Body}, "</td>");
        page.line("</table>");
        if (!page.line("<hr>"))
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
