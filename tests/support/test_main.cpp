#include <gmock/gmock.h>

#ifdef TESSARINE_TEST_WIDGETS
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

int main(int argc, char** argv) {
    // GoogleTest strips its own flags first so Qt never sees them.
    ::testing::InitGoogleMock(&argc, argv);
    // Tests never open a real window, whoever starts them.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    TestApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
