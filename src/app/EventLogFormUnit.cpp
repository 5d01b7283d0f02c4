/*
 * Keeps a capped, coloured log in a read-only plain text view, one text block per physical line,
 * with LineTotal counting the lines because an empty document still has one block. Lines arrive
 * through AppendLine as the registered log sink. They are split at line breaks and trimmed from
 * the top by DeleteFirstLine once the cap is reached, then painted at once while visible, at most
 * every 40 ms. Lines reads text and colour back from the blocks, EventLogRtf turns them into RTF,
 * and SaveLogToFile writes that RTF through QSaveFile. The placement is restored on the first show
 * and stored on destruction.
 */
#include "app/EventLogFormUnit.h"

#include "app/FormLocationUnit.h"
#include "support/ProgramFilesUnit.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSaveFile>
#include <QScrollBar>
#include <QTextBlock>
#include <QVBoxLayout>

#include <map>
#include <stdexcept>

TEventLogForm* EventLogForm = nullptr;

namespace {
QColor QColorOf(TColor colour)
{
    return QColor(RedOf(colour), GreenOf(colour), BlueOf(colour));
}

// Only red, green and blue are carried over, so any alpha in the QColor is lost.
TColor TColorOf(const QColor& colour)
{
    return RGBColour(colour.red(), colour.green(), colour.blue());
}

QTextCharFormat FormatOf(TColor colour)
{
    QTextCharFormat format;
    format.setForeground(QColorOf(colour));
    return format;
}

QByteArray RtfEscaped(const QString& text)
{
    QByteArray out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == '\\' || u == '{' || u == '}') {
            out += '\\';
            out += char(u);
        } else if (u == '\t') {
            out += "\\tab ";
        } else if (u < 0x20) {
            continue;
        } else if (u < 0x80) {
            out += char(u);
        } else {
            out += "\\u" + QByteArray::number(qint16(u)) + '?';
        }
    }
    return out;
}

// Removing the first line merges the second into the first block, which keeps the block format of the line
// removed: the colour is read from the text itself where there is text.
QTextCharFormat LineFormat(const QTextBlock& block)
{
    // An empty line has no fragment, so its colour comes from the block character format that
    // AppendPhysicalLine set through setBlockCharFormat or insertBlock.
    const QTextBlock::iterator first = block.begin();
    return first.atEnd() ? block.charFormat() : first.fragment().charFormat();
}

// With an action, the button shows the action's text and a click triggers it. Without one, a click
// calls operation on owner, which must be a TEventLogForm for the cast to hold; owner is the
// connection's context, so the lambda goes with it.
void BindButton(QPushButton* button, QAction* action, QWidget* owner, void (TEventLogForm::*operation)())
{
    if (action) {
        button->setText(action->text());
        QObject::connect(button, &QPushButton::clicked, action, &QAction::trigger);
    } else {
        QObject::connect(button, &QPushButton::clicked, owner,
            [owner, operation] { (static_cast<TEventLogForm*>(owner)->*operation)(); });
    }
}
} // namespace

// Colours are numbered in order of first use, from 1, because the empty entry after \colortbl is
// colour 0. Example: colours A, B, A give A=1 and B=2, and the third line starts with \cf1. \par
// goes before every line but the first, so no empty paragraph trails the last line.
QByteArray EventLogRtf(const std::vector<EventLogLine>& lines)
{
    std::map<TColor, int> colourIndex;
    QByteArray colourTable = "{\\colortbl ;";
    for (const EventLogLine& line : lines) {
        if (colourIndex.emplace(line.colour, int(colourIndex.size()) + 1).second)
            colourTable += "\\red" + QByteArray::number(RedOf(line.colour)) + "\\green"
                + QByteArray::number(GreenOf(line.colour)) + "\\blue"
                + QByteArray::number(BlueOf(line.colour)) + ';';
    }
    colourTable += "}\n";
    QByteArray rtf
        = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1{\\fonttbl{\\f0\\fmodern\\fcharset0 Courier New;}}\n";
    rtf += colourTable;
    rtf += "\\pard\\f0\\fs20\n";
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            rtf += "\\par\n";
        rtf += "\\cf" + QByteArray::number(colourIndex[lines[i].colour]) + ' ' + RtfEscaped(lines[i].text);
    }
    rtf += "\n}\n";
    return rtf;
}

TEventLogForm::TEventLogForm(
    TDataModule1* dataModule, QAction* clearAction, QAction* saveAction, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , DataModule(dataModule)
{
    // The object name is the key under which the placement is stored and restored; without one,
    // both do nothing.
    setObjectName(QStringLiteral("EventLogForm"));
    setWindowTitle(QStringLiteral("EventLog"));
    resize(600, 461); // a whole squelch line shows

    EventLogRichEdit = new QPlainTextEdit(this);
    EventLogRichEdit->setObjectName(QStringLiteral("EventLogRichEdit"));
    EventLogRichEdit->setReadOnly(true);
    EventLogRichEdit->setUndoRedoEnabled(false);
    EventLogRichEdit->setLineWrapMode(QPlainTextEdit::NoWrap);
    EventLogRichEdit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    EventLogRichEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFixedHeight(41);
    ClearEventLogButton = new QPushButton(QStringLiteral("ClearEventLog"), panel);
    ClearEventLogButton->setObjectName(QStringLiteral("ClearEventLogButton"));
    SaveEventLogButton = new QPushButton(QStringLiteral("SaveEventLog"), panel);
    SaveEventLogButton->setObjectName(QStringLiteral("SaveEventLogButton"));
    auto* buttons = new QHBoxLayout(panel);
    buttons->addWidget(ClearEventLogButton);
    buttons->addWidget(SaveEventLogButton);
    buttons->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(EventLogRichEdit);
    layout->addWidget(panel);

    BindButton(ClearEventLogButton, clearAction, this, &TEventLogForm::ClearLog);
    BindButton(SaveEventLogButton, saveAction, this, &TEventLogForm::SaveLogAs);

    SetEventLogBeeper([] { QApplication::beep(); });
    // Registration comes last, once the text view that AppendLine writes into exists.
    SetEventLogSink(this);
}

TEventLogForm::~TEventLogForm()
{
    // The sink is cleared first so that no line reaches a window being torn down.
    SetEventLogSink(nullptr);
    StoreFormLocation(this, DataModule);
}

int TEventLogForm::LineCount() const
{
    return LineTotal;
}

std::vector<EventLogLine> TEventLogForm::Lines() const
{
    std::vector<EventLogLine> lines;
    // With no lines the document still holds one empty block, which must not come back as a line.
    if (LineCount() == 0)
        return lines;
    lines.reserve(std::size_t(LineCount()));
    for (QTextBlock block = EventLogRichEdit->document()->firstBlock(); block.isValid(); block = block.next())
        lines.push_back({block.text(), TColorOf(LineFormat(block).foreground().color())});
    return lines;
}

void TEventLogForm::AppendLine(const EventLogLine& line)
{
    // \r\n is tried first so a CRLF pair counts as one break: "a\r\nb" gives two lines, not three
    // with an empty one between. A trailing break gives an empty last line.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    QScrollBar* scrollBar = EventLogRichEdit->verticalScrollBar();
    // This is measured before appending: a reader at the bottom keeps following new lines, while
    // one scrolled up keeps the place.
    const bool atEnd = scrollBar->value() == scrollBar->maximum();
    for (const QString& text : line.text.split(lineBreak))
        AppendPhysicalLine(text, line.colour);
    if (atEnd)
        scrollBar->setValue(scrollBar->maximum());
    RepaintSoon();
}

// Shown at once, so lines logged during a long operation on the main thread still appear; a burst of lines is
// painted at most every RepaintInterval, the rest by the event loop.
void TEventLogForm::RepaintSoon()
{
    if (!isVisible())
        return;
    // An invalid timer means nothing was painted yet, so the first line is painted at once. Lines
    // within 40 ms of a repaint only schedule an update.
    if (!LastRepaint.isValid() || LastRepaint.elapsed() >= RepaintIntervalMs) {
        EventLogRichEdit->viewport()->repaint();
        LastRepaint.start();
    } else {
        EventLogRichEdit->viewport()->update();
    }
}

// The cap is kept per physical line, so a message with line breaks cannot push the content past it.
void TEventLogForm::AppendPhysicalLine(const QString& text, TColor colour)
{
    // At 10000 lines one line is dropped before adding, so the count returns to 10000 rather than
    // passing it.
    while (LineCount() >= MaximumLines)
        DeleteFirstLine();
    const QTextCharFormat format = FormatOf(colour);
    QTextCursor cursor(EventLogRichEdit->document());
    cursor.movePosition(QTextCursor::End);
    // The first line goes into the block that an empty document already has, so the log never
    // starts with an empty line.
    if (LineCount() == 0)
        cursor.setBlockCharFormat(format);
    else
        cursor.insertBlock(QTextBlockFormat(), format);
    cursor.insertText(text, format);
    ++LineTotal;
}

void TEventLogForm::DeleteFirstLine()
{
    QTextCursor cursor(EventLogRichEdit->document()->firstBlock());
    // Selecting up to the next block takes the line and its separator. With one block left only
    // its text goes, leaving the empty block that a LineTotal of 0 stands for.
    if (!cursor.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor))
        cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    --LineTotal;
}

void TEventLogForm::ClearLog()
{
    EventLogRichEdit->clear();
    LineTotal = 0;
}

void TEventLogForm::SaveLogAs()
{
    QFileDialog dialog(this, QStringLiteral("SaveEventLog"));
    dialog.setObjectName(QStringLiteral("SaveDialog1"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(QStringLiteral("Log Files (*.rtf)"));
    dialog.setDefaultSuffix(QString());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    SaveLogToFile(dialog.selectedFiles().constFirst());
}

void TEventLogForm::SaveLogToFile(const QString& fileName) const
{
    const QString target = ChangeFileExt(fileName, QStringLiteral(".rtf"));
    QSaveFile file(target);
    // QSaveFile replaces the target only on commit, so a failed save leaves an existing file as it
    // was. A failure to open, write or commit raises the error with the file's own error text.
    if (!file.open(QIODevice::WriteOnly) || file.write(EventLogRtf(Lines())) < 0 || !file.commit())
        throw std::runtime_error(
            QStringLiteral("Cannot create file \"%1\". %2").arg(target, file.errorString()).toStdString());
}

void TEventLogForm::showEvent(QShowEvent* event)
{
    // Placement is restored on the first show only; later shows after a close keep where the
    // window was.
    if (!FirstShowDone) {
        FirstShowDone = true;
        RestoreFormLocation(this, DataModule);
    }
    QWidget::showEvent(event);
}

// A user's close saves the log beside the executable and only hides the window; its content stays.
void TEventLogForm::closeEvent(QCloseEvent* event)
{
    event->accept();
    SaveLogToFile(ProgramFile(QStringLiteral(".EventLog.rtf")));
}
