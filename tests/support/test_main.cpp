#include <gmock/gmock.h>

#include <execinfo.h>
#include <signal.h>
#include <unistd.h>

#include <cstring>

#ifdef TESSARINE_TEST_WIDGETS
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

namespace {

// A crash that shows only on a loaded build machine leaves its test and stack in the log: the
// name is copied when each test starts, as the handler may not allocate.
char currentTest[512] = "(before the first test)";

class RememberTestName : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo& info) override {
        std::snprintf(currentTest, sizeof currentTest, "%s.%s", info.test_suite_name(), info.name());
    }
};

void writeText(const char* text) { (void)!write(STDERR_FILENO, text, std::strlen(text)); }

void onCrash(int signalNumber) {
    writeText("\n*** ");
    writeText(strsignal(signalNumber));
    writeText(" in ");
    writeText(currentTest);
    writeText("; stack:\n");
    void* frames[64];
    backtrace_symbols_fd(frames, backtrace(frames, 64), STDERR_FILENO);
    // The default action then ends the program as before, so ctest still sees the signal.
    signal(signalNumber, SIG_DFL);
    raise(signalNumber);
}

void reportCrashes() {
    void* warmUp[1];
    (void)backtrace(warmUp, 1);  // loads the unwinder now, not inside the handler
    for (int s : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) signal(s, onCrash);
}

}  // namespace

int main(int argc, char** argv) {
    // GoogleTest strips its own flags first so Qt never sees them.
    ::testing::InitGoogleMock(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new RememberTestName);
    reportCrashes();
    // Tests never open a real window, whoever starts them.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    TestApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
