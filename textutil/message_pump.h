// Handling the window messages that are already waiting for the calling thread.
#pragma once

// Takes each waiting message off the queue, translates and dispatches it, until the queue
// is empty or the quit message comes; the quit message is posted again with its exit code,
// so the caller's own loop still sees it. Answers 0.
int PumpPendingMessages();
