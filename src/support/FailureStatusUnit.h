#pragma once
// A window with a status line of its own: when an operation the user started there fails, the application
// shows the plain words there too (it finds the window from the widget the user acted on).

#include <QString>

class IFailureStatus {
public:
    virtual void ShowFailureStatus(const QString& plainWords) = 0;

protected:
    ~IFailureStatus() = default;
};
