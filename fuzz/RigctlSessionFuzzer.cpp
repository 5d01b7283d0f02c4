// Feeds arbitrary bytes, in arbitrary pieces, to one client's session of the network control protocol, with
// the receiver's requests answered as the bytes say: it must never crash or hang, keep what it holds bounded,
// answer only in whole lines, and say nothing more once it has closed or dropped the client.

#include "rigctl/RigctlProtocolUnit.h"

#include <cstddef>
#include <cstdint>

namespace {

void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 4)
        return 0;
    TRigctlReceiverState state;
    state.SquelchOpen = data[0] & 1;
    state.SignalLevel = data[1];
    state.ReportFrequency = state.SquelchOpen ? 118100000 : 0;
    state.TunedFrequency = (data[0] & 2) ? 145500000 : 0;
    state.ReceiveMode = int(data[2] % 10) - 1;
    const int piece = 1 + data[3] % 64;
    data += 4;
    size -= 4;

    TRigctlSession session;
    std::size_t at = 0;
    bool finished = false;
    while (at < size) {
        const std::size_t length = std::min<std::size_t>(std::size_t(piece), size - at);
        const QByteArray bytes(reinterpret_cast<const char*>(data + at), qsizetype(length));
        at += length;
        TRigctlSession::Status status = session.Receive(bytes, state, 1 + int(length % 7));
        for (int guard = 0; guard < 100000 && status != TRigctlSession::Status::Closing
             && status != TRigctlSession::Status::Dropped;
             ++guard) {
            if (status == TRigctlSession::Status::Waiting) {
                const TRigctlRequest request = session.Pending();
                Check(request.kind != TRigctlRequest::None);
                Check(request.kind != TRigctlRequest::Tune || request.hertz > 0);
                session.Complete(
                    {(bytes.size() & 1) ? TRigctlCode::Ok : TRigctlCode::IoError, QStringLiteral("1")});
            } else if (!session.HasCompleteLine()) {
                break;
            }
            status = session.Continue(state, 3);
        }
        const QByteArray output = session.TakeOutput();
        Check(!finished || output.isEmpty());
        Check(output.isEmpty() || output.endsWith('\n'));
        finished = status == TRigctlSession::Status::Closing || status == TRigctlSession::Status::Dropped;
    }
    return 0;
}
