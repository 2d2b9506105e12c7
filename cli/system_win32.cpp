// The console's control events arrive on a thread of the system's own. For a closed
// console, a log-off or a shut-down the process ends as soon as the handler returns, so
// the handler waits (within the five seconds the system allows) until the program has
// stopped and put the lines at rest.
#include "cli/system.h"

#include <windows.h>

#include <csignal>

namespace cli {
namespace {

chain::Progress* stop_progress = nullptr;
std::atomic<int>* stop_signal = nullptr;
HANDLE answered = nullptr;

BOOL WINAPI on_console_event(DWORD event) { return answer_console_event(event) ? TRUE : FALSE; }

std::string utf8_of(const wchar_t* wide)
{
    const int length = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    if (length <= 1)
        return {};
    std::string text(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, -1, text.data(), length, nullptr, nullptr);
    text.pop_back();  // the ending zero
    return text;
}

}  // namespace

// The ANSI argv cannot hold every Czech letter; the wide command line can.
std::vector<std::string> program_arguments(int argc, char* argv[])
{
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!wide)
        return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
    std::vector<std::string> arguments;
    for (int k = 1; k < count; ++k)
        arguments.push_back(utf8_of(wide[k]));
    LocalFree(wide);
    return arguments;
}

void prepare_console()
{
    SetConsoleOutputCP(CP_UTF8);
    SetConsoleCP(CP_UTF8);
}

// A console, not just any character device: NUL is one too.
bool stderr_is_terminal()
{
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

bool answer_console_event(unsigned long event)
{
    if (!stop_progress)
        return false;
    int none = 0;
    stop_signal->compare_exchange_strong(none, event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT ? SIGINT : SIGTERM);
    stop_progress->request_stop();
    if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT)
        WaitForSingleObject(answered, 4500);
    return true;
}

void catch_stop_requests(chain::Progress& progress, std::atomic<int>& signal)
{
    stop_progress = &progress;
    stop_signal = &signal;
    if (answered) {
        ResetEvent(answered);
        return;  // the handler is in place already
    }
    answered = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    SetConsoleCtrlHandler(on_console_event, TRUE);
}

// The console's events come on a thread of their own; no thread need keep out of their way.
std::thread thread_without_stop_requests(std::function<void()> body) { return std::thread(std::move(body)); }

void stop_request_answered()
{
    if (answered)
        SetEvent(answered);
}

}  // namespace cli
