/*
 * Blocks SIGINT and SIGTERM in the calling thread's mask, then starts a detached thread that holds
 * a copy of the signal set and the token, loops on sigwait for ever and cancels the token on each
 * signal.
 */
#include "app/SignalCancellation.h"

#include <csignal>
#include <pthread.h>
#include <thread>

namespace corvel::SignalCancellation {

void install(std::shared_ptr<CancellationToken> token) {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    std::thread([signals, token = std::move(token)] {
        for (;;) {
            int received = 0;
            if (sigwait(&signals, &received) == 0)
                token->cancel();
        }
    }).detach();
}

} // namespace corvel::SignalCancellation
