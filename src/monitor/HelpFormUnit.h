#pragma once
// The help viewer: the bundled HTML help page in a window of ours, at its contents or at a help context.

#include <QWidget>

class QTextBrowser;

class THelpForm : public QWidget {
    Q_OBJECT
public:
    explicit THelpForm(QWidget* parent = nullptr);

    // The contents at the top of the page; a help context is the anchor "context<number>".
    void ShowContents();
    void ShowHelpContext(int helpContext);
    void ShowAnchor(const QString& anchor);
    QTextBrowser* Browser() const { return FBrowser; }

private:
    QTextBrowser* FBrowser;
};

// The help window of owner (made at first use as its child window), shown at the contents or a help context.
THelpForm* ShowHelpContents(QWidget* owner);
THelpForm* ShowHelpContext(QWidget* owner, int helpContext);
THelpForm* ShowHelpAnchor(QWidget* owner, const QString& anchor);
// F1: the help context of focus or of the nearest of its parents that has one, else the section of its window
// (anchored by the window's object name), else the contents.
THelpForm* ShowHelpFor(QWidget* focus, QWidget* owner);
// The anchor ShowHelpFor chooses.
QString HelpAnchorFor(const QWidget* focus);
// The resource path of the page.
QString HelpPagePath();
