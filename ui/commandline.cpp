#include "ui/commandline.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QStringList>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

std::optional<int> AnswerCommandLine(int argc, char* argv[]) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));

    QCommandLineParser parser;
    // Qt's own options (-reverse, -style, -platform) are words after a single dash: read whole,
    // not as bundles of letters, none of them is taken for -v or -h.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(
        QStringLiteral("A small desktop notes tracker. The notes live in Quillbox.dat in the "
                       "current directory.\nAny other argument is ignored."));
    // Not addHelpOption(): it also offers --help-all, which would print nothing more.
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Displays this help."));
    parser.addOption(help);
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption folder(
        QStringLiteral("folder"),
        QStringLiteral("Starts in <folder> instead of the current directory, as a restart by "
                       "the session manager does."),
        QStringLiteral("folder"));
    parser.addOption(folder);
    // parse(), not process(): an unknown option is no error, the program ignores its arguments.
    parser.parse(arguments);
    const bool wantsVersion = parser.isSet(version);
    const bool wantsHelp = parser.isSet(help);
    if (!wantsVersion && !wantsHelp) {
        if (!parser.isSet(folder))
            return std::nullopt;
        // Before anything reads the current directory: as if started there. A folder that is
        // gone is no reason to show another one's notes.
        const QByteArray path = QFile::encodeName(parser.value(folder));
        if (::chdir(path.constData()) == 0)
            return std::nullopt;
        std::fprintf(stderr, "Quillbox: the notes' folder \"%s\" cannot be opened (%s).\n",
                     path.constData(), std::strerror(errno));
        return 1;
    }

    // The usage line names the program as it was started, which needs an application object;
    // a core one needs no display.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral(QUILLBOX_NAME));
    QCoreApplication::setApplicationVersion(QStringLiteral(QUILLBOX_VERSION));
    const QString text = wantsVersion
                             ? QCoreApplication::applicationName() + QLatin1Char(' ') +
                                   QCoreApplication::applicationVersion() + QLatin1Char('\n')
                             : parser.helpText();
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stdout);
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
}
