#include "receiver/AOR8200ReplyRules.h"

#include <algorithm>
#include <iterator>

namespace {

const QString CRLF = QStringLiteral("\r\n");
const QString Refusal = QStringLiteral("?\r\n");
const QString FlowControlPair = QStringLiteral("\x13\x11");
constexpr char16_t DC1 = 0x11;
constexpr char16_t DC3 = 0x13;

struct TCommandReply {
    const char* Command;
    bool WholeCommand; // the rule applies to this exact command, not to every command starting with it
    TReplyRule Rule;
};

// Commands not listed are complete only at their full length; that is also where every listed command's
// longest form ends.
const TCommandReply CommandReplies[] = {
    // Recall and report of a memory: CR LF, then "MR " and the memory line; an empty channel answers "?" CR
    // LF.
    {"MR", false, {TReplyEnd::LineAfterAcknowledgement, false, 0}},
    // Search bank: the bank's line, or "SR" bank " ---" CR LF when it is empty.
    {"SR", false, {TReplyEnd::Line, false, 0}},
    // Pass frequency: "PR" bank index and the frequency, or " ---" for an empty slot; shorter than asked for.
    {"PR", false, {TReplyEnd::Line, false, 0}},
    // Scan link group: 25 characters where 26 are asked for.
    {"BM", true, {TReplyEnd::Line, false, 0}},
    // Search bank write: the receiver may answer DC3 DC1 instead of CR LF.
    {"SE", false, {TReplyEnd::Count, true, 0}},
    // Group indexes: the driver reads the command, the digit and a blank; the line's CR LF follows.
    {"GM", true, {TReplyEnd::Count, false, 2}},
    {"GS", true, {TReplyEnd::Count, false, 2}},
};

bool IsFlowControl(QChar c)
{
    return c.unicode() == DC1 || c.unicode() == DC3;
}

} // namespace

TReplyRule ReplyRuleFor(const QString& command)
{
    const auto match
        = std::find_if(std::begin(CommandReplies), std::end(CommandReplies), [&](const auto& entry) {
              const QLatin1String name(entry.Command);
              return entry.WholeCommand ? command == name : command.startsWith(name);
          });
    return match == std::end(CommandReplies) ? TReplyRule() : match->Rule;
}

qsizetype CompleteReplyLength(const TReplyRule& rule, const QString& reply, int expectedLength)
{
    // A refusal is read whole even where fewer characters are asked for, so that its end cannot stand in
    // front of the next reply.
    if (reply.startsWith(Refusal))
        return Refusal.size();
    if (reply.size() < Refusal.size() && !reply.isEmpty() && Refusal.startsWith(reply))
        return -1;
    qsizetype lineEnd = -1;
    switch (rule.End) {
    case TReplyEnd::Count:
        break;
    case TReplyEnd::Line:
        lineEnd = reply.indexOf(CRLF);
        break;
    case TReplyEnd::LineAfterAcknowledgement:
        lineEnd = reply.indexOf(CRLF, reply.startsWith(CRLF) ? 2 : 0);
        break;
    }
    // A line ends the reply also when what came behind it in the same read (a squelch report) fills the
    // count.
    if (lineEnd >= 0 && lineEnd + CRLF.size() <= expectedLength)
        return lineEnd + CRLF.size();
    if (reply.size() >= expectedLength)
        return std::max(expectedLength, 0);
    return -1;
}

int ReplyReadLength(const TReplyRule& rule, const QString& reply, int expectedLength)
{
    const int wanted = expectedLength + rule.Trailing;
    if (reply.startsWith(u'?'))
        return std::max<int>(wanted, int(Refusal.size()));
    // DC3 DC1 taken as the acknowledgement: the CR LF behind it is read as well.
    if (rule.FlowControlAcknowledges && reply.startsWith(FlowControlPair))
        return std::max<int>(wanted, int(FlowControlPair.size() + CRLF.size()));
    return wanted;
}

void DropLeadingFlowControl(const TReplyRule& rule, QString& reply)
{
    if (rule.FlowControlAcknowledges)
        return;
    qsizetype n = 0;
    while (n < reply.size() && IsFlowControl(reply.at(n)))
        ++n;
    reply.remove(0, n);
}
