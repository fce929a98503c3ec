// The smallest Qt widgets program that shows a maximized window with a line of text, and prints
// "first frame <ms since main>" to stderr at its first paint, as the studio does with
// TESSARINE_REPORT_FIRST_FRAME. Its cold start is the floor the studio's is measured against.

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>

namespace {

class FirstFrameReporter : public QObject {
public:
    explicit FirstFrameReporter(const QElapsedTimer& clock) : clock_(clock) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            std::fprintf(stderr, "first frame %lld\n", static_cast<long long>(clock_.elapsed()));
            std::fflush(stderr);
            watched->removeEventFilter(this);
        }
        return false;
    }

private:
    const QElapsedTimer& clock_;
};

}  // namespace

int main(int argc, char** argv) {
    QElapsedTimer sinceStart;
    sinceStart.start();
    QApplication app(argc, argv);
    FirstFrameReporter firstFrame(sinceStart);
    QWidget window(nullptr, Qt::Window | Qt::FramelessWindowHint);
    window.setWindowTitle(QStringLiteral("Anchor"));
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(QStringLiteral("Sign in"), &window));
    window.resize(1280, 800);
    window.installEventFilter(&firstFrame);
    window.showMaximized();
    return QApplication::exec();
}
