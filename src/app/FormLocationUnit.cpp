/*
 * Saves a window's position and size in the data module under the window's object name. On
 * restore, an entry without a positive size is ignored, and the stored rectangle is clamped to the
 * primary screen when there is one.
 */
#include "app/FormLocationUnit.h"

#include "data/DataModuleUnit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

void StoreFormLocation(QWidget* form, TDataModule1* dataModule)
{
    if (!form || form->objectName().isEmpty() || !dataModule)
        return;
    dataModule->SetStoredFormLocation(
        form->objectName(), {form->x(), form->y(), form->width(), form->height()});
}

void RestoreFormLocation(QWidget* form, TDataModule1* dataModule)
{
    if (!form || form->objectName().isEmpty() || !dataModule)
        return;
    FormLocation location;
    dataModule->GetStoredFormLocation(form->objectName(), location);
    if (location.Width <= 0 || location.Height <= 0)
        return;
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen the stored placement is used as it is.
    if (screen)
        location = ClampFormLocation(location, screen->geometry().size());
    form->move(location.Left, location.Top);
    form->resize(location.Width, location.Height);
}
