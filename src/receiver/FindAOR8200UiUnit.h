#pragma once
// The main window's receiver search: hourglass cursor, the start-up window as progress window over the owner
// (or the screen), and the "AOR8200 not found" box when the search fails.

#include <QStringList>

class QWidget;
class TAOR8200;

// owner: the window to centre the progress window and the box on; none at start-up.
void FindAOR8200(TAOR8200& driver, QWidget* owner);

// The "AOR8200 not found" text: the devices tried, the dialout group when one of them may not be opened,
// those another program holds (ownDevice, the driver's own open port, is not probed), and what to check.
QString NotFoundText(const QStringList& devicesTried, const QString& ownDevice = {});

// What opening a serial device for a moment shows: free, missing, not allowed (permissions) or held by
// another program (busy or locked). The driver's own open port shows as held.
enum class TDeviceProbe { Free, Missing, NotAllowed, Held };
TDeviceProbe ProbeDevice(const QString& device);
