// The application object's handler for exceptions reaching the event loop, and the start-up window's
// behaviour.

#include "TestDatabase.h"
#include "app/SingleInstanceUnit.h"
#include "app/SplashFormUnit.h"
#include "app/VarnockApplicationUnit.h"
#include "support/EventLogUnit.h"
#include "support/QuonMessageDlgUnit.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include <stdexcept>

namespace {
// Keeps every event log line in memory, so the test can check how many lines were written and read
// each one's text and colour.
class TCollectingSink : public EventLogSink {
public:
    std::vector<EventLogLine> Lines;
    void AppendLine(const EventLogLine& line) override { Lines.push_back(line); }
};

// Throws from event() when a QEvent::User arrives, so the exception leaves the handler while the
// event loop is delivering that event. Every other event goes to QObject as usual.
class TThrowingObject : public QObject {
protected:
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::User)
            throw std::runtime_error("Invalid Frequency String 12 kHzz");
        return QObject::event(event);
    }
};
} // namespace

class ApplicationCoreTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A second start while the first is still starting (its own message boxes running the event loop): the
    // activation is held and handed over once the first says it is ready, and only then.
    void activationDuringStartUpIsHeldUntilReady()
    {
        // The process id keeps the identity apart from other test runs on the same machine.
        const QString identity
            = QStringLiteral("varnock-test-") + QString::number(QCoreApplication::applicationPid());
        TSingleInstance first(identity);
        QVERIFY(first.Claim());
        QList<QPair<quint32, quint32>> received;
        connect(&first, &TSingleInstance::MessageReceived, this, [&](quint32 wParam, quint32 lParam) {
            received.append({wParam, lParam});
        });
        TSingleInstance second(identity);
        QVERIFY(!second.Claim());
        QVERIFY(second.SendMessage(1, 0));
        QVERIFY(second.SendMessage(1, 0));
        // The first instance has not called SetReady yet, so after 300 ms neither of the two
        // activations has arrived.
        QTest::qWait(300);
        QCOMPARE(received.size(), 0);

        first.SetReady();
        // SetReady hands the held activation over at once, without waiting on the event loop. The
        // two sends while starting up arrive as a single {1, 0}.
        QCOMPARE(received, (QList<QPair<quint32, quint32>> {{1, 0}}));
        QVERIFY(second.SendMessage(1, 0));
        // Once the first instance is ready, a message arrives through the event loop, so the check
        // polls for it instead of comparing straight away.
        QTRY_COMPARE(received.size(), 2);
    }

    void exceptionInTheEventLoopIsLoggedAndTheProgramGoesOn()
    {
        TCollectingSink sink;
        SetEventLogSink(&sink);
        int beeps = 0;
        SetEventLogBeeper([&beeps] { ++beeps; });
        TThrowingObject object;
        QCoreApplication::postEvent(&object, new QEvent(QEvent::User));
        bool timerRan = false;
        // The zero-delay timer is queued after the posted event. Once it has run, the loop has
        // gone on past the throw.
        QTimer::singleShot(0, this, [&timerRan] { timerRan = true; });
        QTRY_VERIFY(timerRan);
        // The sink and beeper are removed before any check. A failing QCOMPARE returns early, and
        // they would otherwise stay installed while pointing at this function's locals.
        SetEventLogSink(nullptr);
        SetEventLogBeeper({});
        QCOMPARE(sink.Lines.size(), std::size_t(1));
        // The logged text ends with the exception's message after "  --->".
        QVERIFY(sink.Lines[0].text.endsWith("  --->Invalid Frequency String 12 kHzz"));
        QCOMPARE(sink.Lines[0].colour, clRed);
        QCOMPARE(beeps, 1);
    }

    void splashNameFitsTheWindow_data()
    {
        QTest::addColumn<QString>("executable");
        QTest::newRow("short") << "/opt/v/Varnock";
        QTest::newRow("long") << "/opt/v/VarnockWithAVeryLongRenamedExecutableName.bin";
    }
    void splashNameFitsTheWindow()
    {
        QFETCH(QString, executable);
        SetExecutablePathForTesting(executable);
        TSplashForm splash;
        const QLabel* name = splash.ApplicationNameLabel;
        QCOMPARE(name->text(), ProgramName());
        QVERIFY(name->x() + name->width() < splash.width() - 10);
        // A long name gets a pixel size below 36 so it fits inside the window with a 10 px margin.
        // A short name keeps 36.
        if (executable.contains("Long"))
            QVERIFY(name->font().pixelSize() < 36);
        else
            QCOMPARE(name->font().pixelSize(), 36);
    }

    // The company label walks down a pixel per animated status, darkening, and jumps back to the top in red.
    void splashAnimation()
    {
        TSplashForm splash;
        QLabel* company = splash.CompanyLabel;
        QCOMPARE(company->palette().color(QPalette::WindowText), QColor(0, 255, 0));
        splash.SetStatus("Initializing DataBase", true);
        QCOMPARE(splash.StatusBar->currentMessage(), QString("Initializing DataBase"));
        QCOMPARE(company->y(), 9);
        // The first animated status moves the label to y 9 and takes 18 off the green, from 255 to
        // 237.
        QCOMPARE(company->palette().color(QPalette::WindowText), QColor(0, 255 - 18, 0));
        int steps = 1;
        // The 500-step cap makes a label that never returns to y 8 fail the test instead of
        // looping forever.
        while (company->y() != 8 && steps < 500) {
            splash.SetStatus("step", true);
            ++steps;
        }
        QCOMPARE(company->y(), 8);
        QCOMPARE(company->palette().color(QPalette::WindowText), QColor(255, 0, 0));
        QVERIFY(steps > 20);
    }

    void splashPlaceOver_data()
    {
        QTest::addColumn<QRect>("window");
        QTest::addColumn<bool>("keepOnScreen");
        QTest::addColumn<QPoint>("expected");
        // The splash is 312×213. Centred: x = 100 + (600 − 312) / 2 = 244, and y = 100 + (400 −
        // 213) / 2 = 100 + 93 = 193.
        QTest::newRow("centred over") << QRect(100, 100, 600, 400) << true << QPoint(244, 193);
        QTest::newRow("odd difference truncates") << QRect(0, 0, 313, 214) << false << QPoint(0, 0);
        // x = 900 + (300 − 312) / 2 = 894, which is pulled in to 1024 − 312 = 712. y = (200 − 213)
        // / 2 truncates to −6 and is then raised to 0.
        QTest::newRow("pulled in from the right") << QRect(900, 0, 300, 200) << true << QPoint(712, 0);
        QTest::newRow("left outside") << QRect(900, 0, 300, 200) << false << QPoint(894, -6);
        // The centred position is (−506, −356). Keeping it on screen raises both values to 0.
        QTest::newRow("negative becomes 0") << QRect(-400, -300, 100, 100) << true << QPoint(0, 0);
    }
    void splashPlaceOver()
    {
        QFETCH(QRect, window);
        QFETCH(bool, keepOnScreen);
        QFETCH(QPoint, expected);
        QCOMPARE(SplashPositionOver(window, QSize(312, 213), QSize(1024, 768), keepOnScreen), expected);
    }

    void messageBoxPlacement_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<QPoint>("expected");
        // The box is centred on the point: 512 − 100 = 412 and 384 − 50 = 334.
        QTest::newRow("centred") << QSize(200, 100) << QPoint(512, 384) << QPoint(412, 334);
        // 1000 − 100 = 900 would run past the edge, so x is limited to 1024 − 200 = 824.
        QTest::newRow("near the right edge") << QSize(200, 100) << QPoint(1000, 384) << QPoint(824, 334);
        QTest::newRow("near the bottom edge") << QSize(200, 100) << QPoint(512, 760) << QPoint(412, 668);
        // −90 and 10 − 101 / 2 = −40 are both raised to 0.
        QTest::newRow("near the top-left corner") << QSize(200, 101) << QPoint(10, 10) << QPoint(0, 0);
        // A box larger than the screen is placed at the top-left corner.
        QTest::newRow("larger than the screen") << QSize(3000, 2000) << QPoint(512, 384) << QPoint(0, 0);
    }
    void messageBoxPlacement()
    {
        QFETCH(QSize, size);
        QFETCH(QPoint, point);
        QFETCH(QPoint, expected);
        QCOMPARE(FormPositionAtPoint(size, point, QSize(1024, 768)), expected);
    }

    // The box really appears where it is placed, and reports the button pressed.
    void messageBoxAtScreenCentre()
    {
        QRect placed;
        // The timer fires while the box's modal loop runs. It records where the box appeared and
        // presses No. If no modal box is open, it does nothing, so the checks below fail.
        QTimer::singleShot(100, this, [&placed] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            placed = box->frameGeometry();
            box->button(QMessageBox::No)->click();
        });
        const TModalResult result = ShowMessageAtControl("Power Off AOR8200?", TMsgDlgType::mtConfirmation,
            MsgDlgBtn::mbYes | MsgDlgBtn::mbNo, nullptr, 0);
        QCOMPARE(result, mrNo);
        const QPoint screenCentre = QGuiApplication::primaryScreen()->geometry().center();
        // A tolerance of two pixels allows for rounding when centring.
        QVERIFY2((placed.center() - screenCentre).manhattanLength() <= 2,
            qPrintable(QStringLiteral("box at %1,%2 %3x%4")
                           .arg(placed.x())
                           .arg(placed.y())
                           .arg(placed.width())
                           .arg(placed.height())));
    }
};

int main(int argc, char** argv)
{
    // The offscreen platform is chosen before the application object is built, so the tests need
    // no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The application's own class is used, so its handler for exceptions in the event loop is the
    // one under test.
    TVarnockApplication application(argc, argv);
    ApplicationCoreTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "ApplicationCoreTest.moc"
