#pragma once
// For the bank editor tests: the bank rig (a fresh database, the simulated receiver with the mirrored driver
// on it), and a hand that answers the message boxes the editors open.

#include "BankRig.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

// Presses the given buttons in turn in each message box that opens (OK once they are used up) and keeps the
// boxes' texts.
class TDialogAnswerer : public QObject {
public:
    explicit TDialogAnswerer(QList<QMessageBox::StandardButton> answers = {})
        : Answers(std::move(answers))
    {
        connect(&Timer, &QTimer::timeout, this, &TDialogAnswerer::Poll);
        Timer.start(5);
    }
    QStringList Texts;

private:
    void Poll()
    {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        Texts.append(box->text());
        const QMessageBox::StandardButton answer = Answers.isEmpty() ? QMessageBox::Ok : Answers.takeFirst();
        if (QAbstractButton* button = box->button(answer))
            button->click();
        else
            box->reject();
    }

    QList<QMessageBox::StandardButton> Answers;
    QTimer Timer;
};
