#pragma once
// Debian's own network client, rigctl -m 2, run from a test with its commands as arguments.

#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>
#include <QTest>

inline QStringList Lines(const QByteArray& output)
{
    // rigctl prints its saved debug text after an error; only the answers' lines matter here.
    QStringList lines;
    for (const QByteArray& line : output.split('\n')) {
        const QByteArray trimmed = line.trimmed();
        if (!trimmed.isEmpty())
            lines.append(QString::fromLatin1(trimmed));
    }
    return lines;
}

inline QProcess* StartRigctl(QObject* owner, const QString& address, const QStringList& commands)
{
    auto* process = new QProcess(owner);
    process->setProcessChannelMode(QProcess::SeparateChannels);
    process->start(QStringLiteral("rigctl"), QStringList {"-m", "2", "-r", address} + commands);
    return process;
}

// Runs rigctl with the commands as arguments and gives its standard output; the event loop runs meanwhile.
inline QByteArray Rigctl(const QString& address, const QStringList& commands)
{
    QObject owner;
    QProcess* process = StartRigctl(&owner, address, commands);
    if (!process->waitForStarted(5000))
        return "rigctl did not start";
    QElapsedTimer timer;
    timer.start();
    while (process->state() != QProcess::NotRunning && timer.elapsed() < 20000)
        QTest::qWait(10);
    return process->readAllStandardOutput();
}
