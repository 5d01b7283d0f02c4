#pragma once
// When a reply is complete. Nothing in a reply says how long it is: the exchange asks for the length of the
// command's full reply, and some commands have shorter forms that are complete as they stand. One table
// holds, per command, which form ends its reply, so that a read stops at once instead of waiting out its
// pass.

#include <QString>

enum class TReplyEnd {
    Count, // only the full length
    Line, // also the CR LF that ends the reply's line (an empty slot "---", a line shorter than asked for)
    LineAfterAcknowledgement, // the reply begins with CR LF: complete at the CR LF after its data
};

struct TReplyRule {
    TReplyEnd End = TReplyEnd::Count;
    // DC3 DC1 stands for an acknowledgement of this command; elsewhere it is flow control and no part of a
    // reply.
    bool FlowControlAcknowledges = false;
    // Characters the receiver sends after the part the driver asks for (the CR LF after "GM" n blank): read
    // as well and cut off, so that they cannot arrive in front of the next reply.
    int Trailing = 0;
};

// The rule of the command text as sent (without its final CR LF).
TReplyRule ReplyRuleFor(const QString& command);

// Where reply, as collected so far, is complete for a command of this rule and expected length: the length
// of the complete reply at its front, or -1. Always complete: the full length, and "?" CR LF (the receiver
// refused the command).
qsizetype CompleteReplyLength(const TReplyRule& rule, const QString& reply, int expectedLength);
inline bool ReplyIsComplete(const TReplyRule& rule, const QString& reply, int expectedLength)
{
    return CompleteReplyLength(rule, reply, expectedLength) >= 0;
}

// How many characters to read, given the reply so far: the expected length, what the rule says follows it,
// and the whole of a refusal.
int ReplyReadLength(const TReplyRule& rule, const QString& reply, int expectedLength);

// Removes DC3 and DC1 before the reply's first character, unless the rule takes them as an answer.
void DropLeadingFlowControl(const TReplyRule& rule, QString& reply);
