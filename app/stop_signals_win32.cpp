// The console's control events. The handler runs on a thread of the system's own: it
// hands the stop to the window's thread and waits for it, since the process ends as soon
// as the handler returns from a close, log-off or shut-down event.
#include "app/stop_signals.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <windows.h>

#include <atomic>

namespace app {
namespace {

QPointer<QObject> stop_context;
std::function<void()> stop_action;
HANDLE stopped_event = nullptr;
std::atomic<bool> requested = false;

BOOL WINAPI note_stop_request(DWORD)
{
    if (requested.exchange(true) || !stop_context)
        return FALSE;  // a second request: the system's way
    QMetaObject::invokeMethod(
        stop_context.data(),
        [] {
            stop_action();
            SetEvent(stopped_event);
        },
        Qt::QueuedConnection);
    WaitForSingleObject(stopped_event, 4000);  // the system allows five seconds
    return TRUE;
}

}  // namespace

void on_stop_request(QObject& context, std::function<void()> stop)
{
    stop_context = &context;
    stop_action = std::move(stop);
    if (!stopped_event)
        stopped_event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    SetConsoleCtrlHandler(note_stop_request, TRUE);
}

}  // namespace app
