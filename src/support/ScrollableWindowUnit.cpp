#include "support/ScrollableWindowUnit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>

void MakeWindowScrollable(QWidget* window)
{
    QLayout* layout = window ? window->layout() : nullptr;
    if (!layout)
        return;
    auto* content = new QWidget;
    content->setObjectName(window->objectName() + QStringLiteral("Content"));
    content->setLayout(layout); // takes the layout and its controls from the window
    auto* scroll = new QScrollArea;
    scroll->setObjectName(window->objectName() + QStringLiteral("ScrollArea"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(content);
    auto* outer = new QVBoxLayout(window);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);
    // At its content's size when the screen has room; where it has not, the scroll bar that then appears does
    // not take room from the content in the other direction.
    // The content may still grow when the window is first shown (lists filled then): room for the vertical
    // scroll bar is kept from the start, so that no horizontal one is needed.
    QSize size = content->sizeHint().expandedTo(window->size());
    size.setWidth(std::max(
        size.width(), content->minimumSizeHint().width() + scroll->verticalScrollBar()->sizeHint().width()));
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        const QSize available = screen->availableSize() - QSize(0, 40); // less the title bar
        if (size.width() > available.width())
            size.rheight() += scroll->horizontalScrollBar()->sizeHint().height();
        size = size.boundedTo(available);
    }
    window->resize(size);
}
