#pragma once
// A private PulseAudio server for one test process (scripts/pulse-start in a folder of its own), started
// before Qt so that the sound backends see its environment, plus what tests need of it: killing and
// restarting it, and recording what really reached the sink through its monitor.

#include "ToneShare.h"
#include <QDir>
#include <QProcess>
#include <QString>

#include <cstdio>

#include <unistd.h>

class TPrivatePulse {
public:
    // Runs before Qt: the sound backend reads the environment when it first connects.
    void Start()
    {
        Dir = QDir::tempPath() + "/varnock-pulse-test-" + QString::number(getpid());
        qputenv("VARNOCK_PULSE_DIR", Dir.toLocal8Bit());
        if (qgetenv("VARNOCK_SOURCE_DIR").isEmpty()) {
            Problem = "VARNOCK_SOURCE_DIR is not set";
            return;
        }
        const QByteArray output = RunScript("pulse-start");
        const QByteArray prefix = "export XDG_RUNTIME_DIR=";
        const qsizetype at = output.indexOf(prefix);
        if (at < 0) {
            Problem = "the PulseAudio server cannot start: " + QString::fromLocal8Bit(output).trimmed();
            return;
        }
        qputenv("XDG_RUNTIME_DIR", output.mid(at + prefix.size()).trimmed());
    }
    void Stop()
    {
        if (!Dir.isEmpty() && Problem.isEmpty()) {
            RunScript("pulse-stop");
            QDir(Dir).removeRecursively();
        }
    }
    // The server killed as a crash would, keep-alive and all; Start again brings it back in the same folder.
    void Kill() { RunScript("pulse-stop"); }
    bool Restart() { return RunScript("pulse-start").contains("XDG_RUNTIME_DIR"); }

    QString Problem;

private:
    static QString Script(const char* name)
    {
        return QString::fromLocal8Bit(qgetenv("VARNOCK_SOURCE_DIR")) + "/scripts/" + name;
    }
    static QByteArray RunScript(const char* name)
    {
        FILE* script = popen((Script(name) + " 2>&1").toLocal8Bit().constData(), "r");
        QByteArray output;
        char chunk[256];
        while (script != nullptr && fgets(chunk, sizeof chunk, script) != nullptr)
            output += chunk;
        if (script != nullptr && pclose(script) != 0)
            output.clear();
        return output;
    }
    QString Dir;
};

// What reaches the null sink, recorded from its monitor as 16-bit mono at 22050 per second.
class TSinkRecorder {
public:
    TSinkRecorder()
    {
        Process.start("parec",
            {"-d", "varnull.monitor", "--raw", "--format=s16le", "--rate=22050", "--channels=1",
                "--latency-msec=20"});
        Process.waitForStarted();
    }
    ~TSinkRecorder() { Finish(); }
    // Ends the recording and returns the samples.
    QByteArray Finish()
    {
        if (Process.state() != QProcess::NotRunning) {
            Process.terminate();
            Process.waitForFinished(3000);
            Samples += Process.readAllStandardOutput();
        }
        return Samples;
    }
    // Tenths of a second that carry a tone of the frequency (most of their energy, and well above the
    // keep-alive's silence).
    static int ToneTenths(const QByteArray& samples, double hertz)
    {
        constexpr int block = 2205;
        int sounding = 0;
        for (qsizetype first = 0; (first + block) * 2 <= samples.size(); first += block)
            sounding += ToneShareOf(samples.constData() + first * 2, block, 2, hertz, 22050).IsTone() ? 1 : 0;
        return sounding;
    }

private:
    QProcess Process;
    QByteArray Samples;
};
