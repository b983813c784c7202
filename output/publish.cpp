#include "output/publish.h"

#include "output/htmltext.h"
#include "output/piecewriter.h"
#include "platform/screen.h"
#include "platform/stringgrid.h"
#include "store/datetime.h"
#include "store/noteid.h"
#include "ui/forms.h"
#include "ui/mainform.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <charconv>
#include <vector>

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

// The notes of the listed rows, in row order; rows whose id cell names no note are left out.
std::vector<const TNote*> listedNotes(TData& store, const TListedRows& rows) {
    std::vector<const TNote*> notes;
    notes.reserve(std::size_t(std::max(rows.rowCount - 1, 0)));
    for (int row = 1; row < rows.rowCount; ++row)
        if (const std::optional<std::int32_t> id = NoteIdFromCell(rows.idText(row)))
            if (const TNote* note = store.FindNote(*id))
                notes.push_back(note);
    return notes;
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

TListedRows GridRows(const TStringGrid& grid) {
    return {grid.RowCount(), [&grid](int row) {
                return grid.Cells(4, row);
            }};
}

bool WritePage(TData& store, const TListedRows& rows, const std::string& fileName,
               const std::string& dateTime, const std::function<bool(std::string_view)>& sink) {
    const std::vector<const TNote*> notes = listedNotes(store, rows);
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
    for (int n = 1; const TNote* note : notes) {
        page.line("<tr>");
        page.line("<td width='10%'>", note->StatusText(), "</td>");
        page.line("<td width='50%'><a href='", link, "#NOTE", n++, "'>", Text{note->Title},
                  "</a></td>");
        page.line("<td width='20%'>", Text{note->Category}, "</td>");
        page.line("<td width='20%'>", Text{note->Date}, "</td>");
        if (!page.line("</tr>"))
            return false;
    }
    page.line("</table>");
    page.line("<h2>Detail</h2>");

    for (int n = 1; const TNote* note : notes) {
        page.line("<a name='NOTE", n++, "'></a>");
        page.line("<table border='1' width='100%'>");
        page.line("<tr>");
        page.line(DetailHeadings);
        page.line("</tr>");
        page.line("<tr>");
        page.line("<td width='10%'>", note->StatusText(), "</td>");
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

std::string PageText(TData& store, const TListedRows& rows, const std::string& fileName,
                     const std::string& dateTime) {
    std::string all;
    WritePage(store, rows, fileName, dateTime, [&all](std::string_view piece) {
        all.append(piece);
        return true;
    });
    return all;
}

TPublishResult PublishPage(TData& store, const TListedRows& rows, const std::string& path) {
    THourGlass hourGlass;
    const QString filePath = QString::fromStdString(path);
    if (filePath.isEmpty())
        return {false, path, "No file name was given."};
    TPublishResult result{
        true, QDir::toNativeSeparators(QFileInfo(filePath).absoluteFilePath()).toStdString(), {}};

    // Replacing the data file with a page would lose every note at the next start.
    const QString dataFile = QFileInfo(QString::fromLatin1(TData::FileName)).canonicalFilePath();
    if (!dataFile.isEmpty() && QFileInfo(filePath).canonicalFilePath() == dataFile)
        return {false, result.path, "This is the file that holds your notes."};

    QSaveFile file(filePath);
    // A writable page in a folder that takes no new file is rewritten where it stands.
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly))
        return {false, result.path, file.errorString().toStdString()};

    const std::string fileName = QFileInfo(filePath).fileName().toStdString();
    TPieceWriter writer(file);
    const bool built = WritePage(store, rows, fileName, CurrentDateTimeText(),
                                 [&writer](std::string_view piece) { return writer.write(piece); });
    if (!writer.finish() || !built) {
        result = {false, result.path, file.errorString().toStdString()};
        file.cancelWriting();
    } else if (!file.commit()) {
        result = {false, result.path, file.errorString().toStdString()};
    }
    return result;
}

TPublishResult TData::PublishHtml(const std::string& path) {
    if (!MainForm || !MainForm->StringGrid1) {
        THourGlass hourGlass;
        return {false, path, "There is no note list to publish."};
    }
    return PublishPage(*this, GridRows(*MainForm->StringGrid1), path);
}
