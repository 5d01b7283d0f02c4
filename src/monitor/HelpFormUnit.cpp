/*
 * Shows the help page, bundled as a Qt resource, in a window. HelpPagePath registers the resource
 * once before giving the page's path. The Show functions find or make the owner's THelpForm and
 * scroll it to an anchor, and HelpAnchorFor picks the F1 anchor from the focused widget and its
 * parents.
 */
#include "monitor/HelpFormUnit.h"

#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

// Outside any namespace, as the resource initialiser's declaration requires.
static int InitHelpResources()
{
    // The page sits in a static library: without this call the linker may leave it out.
    Q_INIT_RESOURCE(help);
    return 1;
}

QString HelpPagePath()
{
    // A function-local static, so the resource is registered once, on the first call.
    static const int loaded = InitHelpResources();
    Q_UNUSED(loaded);
    return QStringLiteral(":/help/Varnock.html");
}

THelpForm::THelpForm(QWidget* parent)
    : QWidget(parent, Qt::Window)
    , FBrowser(new QTextBrowser(this))
{
    setObjectName(QStringLiteral("HelpForm"));
    setWindowTitle(QStringLiteral("Varnock Help"));
    resize(640, 560);
    FBrowser->setObjectName(QStringLiteral("HelpBrowser"));
    FBrowser->setOpenExternalLinks(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(FBrowser);
    // Prefixing "qrc" turns the resource path into the URL qrc:/help/Varnock.html.
    FBrowser->setSource(QUrl(QStringLiteral("qrc") + HelpPagePath()));
}

void THelpForm::ShowContents()
{
    FBrowser->scrollToAnchor(QStringLiteral("contents"));
    show();
    raise();
    activateWindow();
}

void THelpForm::ShowHelpContext(int helpContext)
{
    // Example: context 12 scrolls to the anchor "context12".
    ShowAnchor(QStringLiteral("context") + QString::number(helpContext));
}

void THelpForm::ShowAnchor(const QString& anchor)
{
    FBrowser->scrollToAnchor(anchor);
    show();
    raise();
    activateWindow();
}

namespace {
THelpForm* HelpFormOf(QWidget* owner)
{
    // An owner keeps one form as its direct child. Without an owner, each call makes a new form,
    // which is deleted when closed.
    THelpForm* form = owner ? owner->findChild<THelpForm*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    if (form)
        return form;
    form = new THelpForm(owner);
    if (!owner)
        form->setAttribute(Qt::WA_DeleteOnClose); // nobody else would free it
    return form;
}
} // namespace

THelpForm* ShowHelpContents(QWidget* owner)
{
    THelpForm* form = HelpFormOf(owner);
    form->ShowContents();
    return form;
}

THelpForm* ShowHelpContext(QWidget* owner, int helpContext)
{
    THelpForm* form = HelpFormOf(owner);
    form->ShowHelpContext(helpContext);
    return form;
}

THelpForm* ShowHelpAnchor(QWidget* owner, const QString& anchor)
{
    THelpForm* form = HelpFormOf(owner);
    form->ShowAnchor(anchor);
    return form;
}

QString HelpAnchorFor(const QWidget* focus)
{
    static const QStringList windowAnchors {QStringLiteral("VarnockMainForm"),
        QStringLiteral("ScanBankMemoriesForm"), QStringLiteral("SearchBankMemoriesForm"),
        QStringLiteral("FrequencyLookupForm"), QStringLiteral("SpecialFrequenciesForm"),
        QStringLiteral("SpecialFrequencyAttributesForm"), QStringLiteral("EventLogForm"),
        QStringLiteral("SettingsForm")};
    for (const QWidget* widget = focus; widget; widget = widget->parentWidget()) {
        // A missing helpContext property reads as 0 and is passed over. A window whose name is not
        // listed does not stop the walk, which goes on to its parent.
        if (const int context = widget->property("helpContext").toInt(); context > 0)
            return QStringLiteral("context") + QString::number(context);
        if (widget->isWindow() && windowAnchors.contains(widget->objectName()))
            return widget->objectName();
    }
    // Reached when the whole chain has no context and no listed window.
    return QStringLiteral("contents");
}

THelpForm* ShowHelpFor(QWidget* focus, QWidget* owner)
{
    return ShowHelpAnchor(owner, HelpAnchorFor(focus));
}
