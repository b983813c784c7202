#pragma once

// What the report tests share: notes listed in the main window, the preview window answered
// while it shows, and reading back PDF files.

#include "output/previewform.h"
#include "output/reportform.h"
#include "platform/report.h"
#include "platform/stringgrid.h"
#include "store/data.h"
#include "support/pagerecorder.h"
#include "ui/forms.h"
#include "ui/gridnotes.h"
#include "ui/mainform.h"

#include <QApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace reporttest {

inline const QSizeF A4(794, 1123);

struct Listed {
    std::string title;
    std::string body;
    bool closed = false;
};

// How many times the report has asked for a record.
inline int recordsAsked = 0;

// The report made of the notes the main window lists, as printing makes it, counting the
// records it asks for; for the run of a test, between StartUp and ShutDown.
inline void reportOnList() {
    static std::optional<TGridNotes> listed;
    listed.emplace(*MainForm->StringGrid1, *Data);
    ReportForm->setNotes(&*listed);
    TQuickReport& report = *ReportForm->QuickReport1;
    report.OnNeedData = [ask = report.OnNeedData](QObject* sender, bool& moreData) {
        ++recordsAsked;
        ask(sender, moreData);
    };
}

// Puts notes in the store and lists them in the main window's grid, in the order given.
inline std::vector<int32_t> listNotes(const std::vector<Listed>& notes) {
    std::vector<int32_t> ids;
    for (const Listed& note : notes) {
        Data->AddNote(note.title, "Work", note.closed ? 1 : 0, note.body);
        ids.push_back(Data->LastId);
    }
    TStringGrid* grid = MainForm->StringGrid1;
    grid->setRowCount(int(ids.size()) + 1);
    for (size_t i = 0; i < ids.size(); ++i) {
        grid->setCells(1, int(i) + 1, notes[i].title);
        grid->setCells(4, int(i) + 1, std::to_string(ids[i]));
    }
    return ids;
}

inline std::vector<Listed> manyNotes(int count, int bodyLines) {
    std::vector<Listed> notes;
    for (int i = 0; i < count; ++i) {
        std::string body;
        for (int l = 0; l < bodyLines; ++l)
            body += (l ? "\r\n" : "") + std::string("Body line ") + std::to_string(l);
        notes.push_back({"Note " + std::to_string(i), body});
    }
    return notes;
}

struct Record {
    QString status, title, category, date;
    int memoHeight, bandHeight;
};

// Asks the report for records until it has none, as preparing it does.
inline std::vector<Record> drain(bool& ended) {
    std::vector<Record> records;
    ended = false;
    for (int guard = 0; guard < 10000; ++guard) {
        bool more = false;
        ReportForm->QuickReport1NeedData(ReportForm->QuickReport1, more);
        if (!more) {
            ended = true;
            break;
        }
        records.push_back({ReportForm->QRLabel2->Caption(), ReportForm->QRLabel7->Caption(),
                           ReportForm->QRLabel8->Caption(), ReportForm->QRLabel9->Caption(),
                           ReportForm->QRMemo1->Height, ReportForm->QRBand2->Height});
    }
    return records;
}

// Runs `check` on the modal preview window once it shows, then closes it.
inline void whilePreviewShows(const std::function<void(TPreviewForm*)>& check) {
    QTimer::singleShot(0, [check] {
        auto* form = qobject_cast<TPreviewForm*>(QApplication::activeModalWidget());
        QVERIFY2(form, "the preview window is not showing");
        check(form);
        QTest::mouseClick(form->BitBtn2, Qt::LeftButton);
    });
}

inline QStringList allTexts(const TQuickReport& report) {
    QStringList out;
    for (int p = 0; p < report.PageCount(); ++p) {
        support::PageRecorder recorder;
        out << support::texts(
            recorder.record([&](QPainter& painter) { report.DrawPage(painter, p); }));
    }
    return out;
}

inline QString runTool(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return QStringLiteral("<%1 failed: %2>").arg(program, process.errorString());
    return QString::fromUtf8(process.readAllStandardOutput());
}

inline int pdfPages(const QString& pdf) {
    const QString info = runTool(QStringLiteral("pdfinfo"), {pdf});
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

inline QString pdfPageText(const QString& pdf, int page) {
    const QString n = QString::number(page);
    return runTool(QStringLiteral("pdftotext"),
                   {QStringLiteral("-layout"), QStringLiteral("-f"), n, QStringLiteral("-l"), n,
                    pdf, QStringLiteral("-")});
}

} // namespace reporttest
