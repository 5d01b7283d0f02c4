#pragma once
// The main-thread work queue. Worker threads hand work to the main thread with Synchronize and block until it
// has run there. The main thread runs the queue from its Qt event loop (a queued call wakes it) and from
// every wait inside the driver, which waits in short slices and runs only this queue between them: a squelch
// report is thereby handled nested inside any driver call made on the main thread, and nothing else is.

#include <functional>

// True on the thread that started the process (the one that runs main and the Qt event loop).
bool IsMainThread();

// Runs fn on the main thread and returns when it has finished; an exception thrown by fn is rethrown here.
// On the main thread itself fn runs at once.
void Synchronize(const std::function<void()>& fn);

// Runs every queued item in arrival order, also items queued while it runs; returns how many ran.
// Does nothing off the main thread.
int RunMainThreadQueue();

// Wakes the main thread's waits so that they test their condition again.
void WakeMainThread();

// Waits until condition() holds or timeoutMs have passed (a negative time-out waits for ever); returns
// whether the condition held. On the main thread the queue runs meanwhile. The condition is tested under the
// queue's lock, so it must be short and must not wait itself; whatever makes it true calls WakeMainThread
// afterwards.
bool WaitRunningMainThreadQueue(const std::function<bool()>& condition, int timeoutMs);

// While a pump is set, the main thread's waits (above) call it about every 40 ms, outside the queue's lock
// and never nested in itself: the receiver bracket sets one that keeps the windows painted during long
// receiver operations. Returns the pump it replaces (empty for none), for the setter to put back.
std::function<void()> SetMainThreadWaitPump(std::function<void()> pump);

// Runs the pump now when one is set and its interval has passed (main thread only): for long work on the main
// thread that reports progress without waiting.
void RunMainThreadWaitPumpIfDue();
