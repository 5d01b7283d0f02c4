#pragma once
// Errors in the words of a user: what went wrong and what to do about it. The event log keeps the exact
// messages; these texts are for the status bar or a message box of the window the user is working in.

#include <QString>

#include <exception>
#include <functional>

// The plain words for an error of an operation the user asked for. device names the receiver's serial device
// when known (it is named in the advice), empty otherwise. An error of no known kind keeps its own message.
QString PlainWords(const std::exception& error, const QString& device);

// The plain words for an exact message (as the event log shows it) of no known exception class.
QString PlainWordsForMessage(const QString& message, const QString& device);

// Where the receiver is connected, for the texts above; the main window sets it.
void SetReceiverDeviceSource(std::function<QString()> source);
QString ReceiverDevice();
