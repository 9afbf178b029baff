/*
 * Keeps a process-wide StatusSink pointer that is swapped atomically; Status() returns the
 * installed sink or, when none is installed, a sink that writes each line to stderr.
 */
#include "core/status_sink.h"

#include <atomic>
#include <cstdio>

namespace quorvel {

namespace {
StderrStatusSink g_fallback;
std::atomic<StatusSink*> g_sink{nullptr};
} // namespace

void StderrStatusSink::PrintStatusBarGeneral(const std::string& text) {
    std::fprintf(stderr, "%s\n", text.c_str());
}

StatusSink& Status() {
    StatusSink* s = g_sink.load();
    return s ? *s : g_fallback;
}

StatusSink* SetStatus(StatusSink* sink) {
    return g_sink.exchange(sink);
}

} // namespace quorvel
